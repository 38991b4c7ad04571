#include "BeatTypeLabels.h"

#include "ErgoError.h"
#include "Translation.h"

namespace {

constexpr std::array<const char*, TBeatClassification::basicTypeCount> messageIds = {"%N", "%V", "%F", "%S",
                                                                                     "%U"};

}  // namespace

std::string beatTypeLabel(unsigned code) {
  switch (code) {
    case 0:
      return i18n::dgettext("TypeLabels", "%N");
    case 1:
      return i18n::dgettext("TypeLabels", "%V");
    case 2:
      return i18n::dgettext("TypeLabels", "%F");
    case 3:
      return i18n::dgettext("TypeLabels", "%S");
    case 4:
      return i18n::dgettext("TypeLabels", "%U");
    default:
      return {};
  }
}

std::string beatTypeColorName(int type) {
  static const std::array<const char*, TBeatClassification::basicTypeCount> names = {
      "Normal", "Ventricular", "", "Supra ventricular", "Indeterminado"};
  return type >= 0 && type < TBeatClassification::basicTypeCount ? names[type] : "";
}

BasicTypeLabels usableBasicTypeLabels(const BasicTypeLabels& translated) {
  bool usable = true;
  for (size_t i = 0; i < translated.size(); ++i) {
    usable = usable && !translated[i].empty() && translated[i].size() <= TBeatClassification::maxLabelLength;
    for (size_t k = 0; k < i; ++k)
      usable = usable && !TBeatClassification::sameLabel(translated[i], translated[k]);
  }
  if (usable) return translated;
  BasicTypeLabels ids;
  for (size_t i = 0; i < ids.size(); ++i) ids[i] = messageIds[i];
  return ids;
}

void setStartupLabels() {
  BasicTypeLabels translated;
  for (unsigned code = 0; code < translated.size(); ++code) translated[code] = beatTypeLabel(code);
  const BasicTypeLabels labels = usableBasicTypeLabels(translated);
  for (int code = 0; code < TBeatClassification::basicTypeCount; ++code) {
    const std::string* current = nullptr;
    try {
      current = TBeatClassification::getBasicTypeLabel(code);
    } catch (const ErgoError&) {
      // Not set yet: the usual case at start-up.
    }
    if (!current || *current != labels[code]) TBeatClassification::setBasicTypeLabel(code, labels[code]);
  }
  TBeatClassification::rrUndeterminedLabel = i18n::_("RR indeterminado");
  TBeatClassification::rrPrematureLabel = i18n::_("RR prematuro");
  TBeatClassification::rrCompensatoryLabel = i18n::_("RR compensatorio");
  TBeatClassification::rrNormalLabel = i18n::_("RR normal");
}
