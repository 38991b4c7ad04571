/*
 * Finds which item a stored sex text names, by letter, then by message id, then in each installed
 * language, and words that item in the current language.
 */
#include "PatientSex.h"

namespace patientsex {

namespace {

constexpr const char* domain = "default";
constexpr int male = 2;

int itemIn(const std::string& text, const auto& word) {
  for (int item = 0; item < static_cast<int>(items.size()); ++item)
    if (text == word(items[item])) return item;
  return -1;
}

}  // namespace

int itemOf(const std::string& stored) {
  if (stored == "F") return female;
  if (stored == "M") return male;
  if (const int item = itemIn(stored, [](const char* msgid) { return std::string(msgid); }); item >= 0)
    return item;
  for (const std::string& language : i18n::installedLanguages(domain)) {
    // The switch has to precede itemIn, since the lambda's i18n::_ translates at the moment each
    // item is compared.
    const i18n::LanguageSwitch use(language, domain);
    if (const int item = itemIn(stored, [](const char* msgid) { return i18n::_(msgid); }); item >= 0)
      return item;
  }
  return -1;
}

std::string shown(const std::string& stored) {
  const int item = itemOf(stored);
  return item < 0 ? stored : i18n::dgettext(domain, items[static_cast<std::size_t>(item)]);
}

}  // namespace patientsex
