/*
 * Chooses the recording gain: unreadable text counts as 0 and so takes the default, and an
 * unreadable default yields 0.
 */
#include "EcgGain.h"

#include "ConfigReader.h"
#include "TextFormat.h"

double effectiveEcgGain(ConfigReader& settings) {
  const double stored =
      text::parseStoredDecimal(settings.getConfigString("adquisition/ECGGain")).value_or(0.0);
  return stored > 0
             ? stored
             : text::parseStoredDecimal(settings.getDefaultConfigValue("adquisition/ECGGain")).value_or(0.0);
}
