#include "EcgGain.h"

#include "TErgoDatabase.h"
#include "TextFormat.h"

double effectiveEcgGain(TErgoDatabase& database) {
  const double stored = text::parseDouble(database.getConfigString("adquisition/ECGGain")).value_or(0.0);
  return stored > 0 ? stored
                    : text::parseDouble(database.getDefaultConfigValue("adquisition/ECGGain")).value_or(0.0);
}
