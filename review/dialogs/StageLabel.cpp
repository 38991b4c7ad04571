#include "StageLabel.h"

#include "Translation.h"

std::string stageLabel(int number, std::string_view phaseName) {
  // From the default domain whatever the current one (reports translate in their own).
  return i18n::substitute(i18n::dgettext("default", "%iº %s"), {std::to_string(number), phaseName});
}
