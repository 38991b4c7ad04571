#include "StageLabel.h"

#include "Translation.h"

std::string stageLabel(int number, std::string_view phaseName) {
  // From the default domain whatever the current one (reports translate in their own).
  return i18n::substitute(i18n::dgettext("default", "%iº %s"), {std::to_string(number), phaseName});
}

std::string stageComment(const std::string& comment) {
  static constexpr const char* resting = i18n::N_("ECG - paciente en reposo");
  static constexpr std::string_view dose = "Dosis";
  if (comment == resting) return i18n::dgettext("default", resting);
  if (comment.starts_with(dose)) return i18n::dgettext("default", dose) + comment.substr(dose.size());
  return comment;
}
