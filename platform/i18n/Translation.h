#pragma once
// Translation catalogues: GNU .mo files under "<locale folder>/<language>/LC_MESSAGES/
// <domain>.mo". Message ids are the Spanish texts (UTF-8); a text without translation is
// returned as it stands. One current language and text domain per process.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace i18n {

// The folder holding the language folders; by default "locale" beside the program.
void setLocaleFolder(const std::filesystem::path& folder);
std::filesystem::path localeFolder();

// The current language ("es", "en", "it", "pt"; a region is tried, then dropped).
void setLanguage(const std::string& language);
std::string language();

// The current text domain ("default" unless switched).
void setTextDomain(const std::string& domain);
std::string textDomain();

// The translation of msgid in the current language and domain, or in the named domain.
std::string _(std::string_view msgid);
std::string dgettext(const std::string& domain, std::string_view msgid);

// Marks a text for extraction where it is translated later.
constexpr const char* N_(const char* msgid) { return msgid; }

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
