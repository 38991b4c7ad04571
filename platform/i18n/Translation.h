#pragma once
// Translation catalogues: GNU .mo files under "<locale folder>/<language>/LC_MESSAGES/
// <domain>.mo". Message ids are the Spanish texts (UTF-8); a text without translation, or
// whose catalogue is missing or damaged, is returned as it stands. One current language and
// text domain per process. Domains: "default", "TypeLabels", "ErgoReport" and
// "IsoToLanguageNames" (language codes to language names).
//
// Marking texts for extraction (xgettext keywords _, N_, dgettext:2, DN_:2): a literal passed
// to _ or N_ belongs to "default", as do the texts of Qt Designer forms and of tr and
// QCoreApplication::translate; a literal passed to dgettext or DN_ belongs to the domain
// named beside it. The catalogue sources are po/<domain>/<language>.po; the translation test
// requires every marked text in English, Italian and Portuguese, translated and not fuzzy:
// texts of _ and N_ in "default", texts of dgettext and DN_ in every domain whose catalogue
// holds them (at least one).
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

// The folder holding the language folders; by default (or when set empty) "locale" beside
// the program.
void setLocaleFolder(const std::filesystem::path& folder);
std::filesystem::path localeFolder();

// The current language ("es", "en", "it", "pt"; a region such as "pt_BR" is tried, then
// dropped, and the code is tried in lower case). The empty text selects Spanish, the language of the message
// ids and the start.
void setLanguage(const std::string& language);
std::string language();

// The current text domain ("default" at start and when set empty).
void setTextDomain(const std::string& domain);
std::string textDomain();

// The translation of msgid in the current language and domain, or in the named domain.
std::string _(std::string_view msgid);
std::string dgettext(const std::string& domain, std::string_view msgid);

// Marks a text for extraction where it is translated later: in "default", or in the domain
// named by DN_.
constexpr const char* N_(const char* msgid) {
  return msgid;
}
constexpr const char* DN_(const char* /*domain*/, const char* msgid) {
  return msgid;
}

// A translated pattern with its directives "%s", "%i" and "%d" replaced in order by the
// values, "%2$s" (a translation's reordering) by the second value, and "%%" by "%". Nothing
// is read beyond the values: a directive without a value and any other directive stay as
// written, so a catalogue cannot make it misbehave.
std::string substitute(std::string_view pattern, std::initializer_list<std::string_view> values);

// The languages that have "<code>/LC_MESSAGES/<domain>.mo" in the locale folder, sorted.
std::vector<std::string> installedLanguages(const std::string& domain);

// Switches language and domain for its lifetime and restores both on every exit.
class LanguageSwitch {
 public:
  LanguageSwitch(const std::string& language, const std::string& domain);
  ~LanguageSwitch();
  LanguageSwitch(const LanguageSwitch&) = delete;
  LanguageSwitch& operator=(const LanguageSwitch&) = delete;

 private:
  std::string language_;
  std::string domain_;
};

}  // namespace i18n
