#include "ReportSettings.h"

#include "TErgoDatabase.h"
#include "Translation.h"

namespace reportsettings {

std::string text(const std::string& key) {
  return ergoDatabase ? ergoDatabase->getConfigString(key) : std::string();
}

bool flag(const std::string& key) {
  return ergoDatabase && ergoDatabase->getConfigBool(key);
}

std::string filterText() {
  using i18n::DN_;
  const bool withoutBaseline = text("filter/baseline") == "no";
  const char* baseline = withoutBaseline ? DN_("ErgoReport", "sin") : DN_("ErgoReport", "con");
  return text("filter/noise") + "- " + i18n::_(baseline) + i18n::_(DN_("ErgoReport", " línea de base"));
}

}  // namespace reportsettings
