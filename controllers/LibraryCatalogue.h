#pragma once
// Internal. The library's own translation catalogue: the text domain "default" of the
// "locale" folder beside the library file, independent of the program's catalogues.
#include <filesystem>
#include <string>
#include <unordered_map>

class LibraryCatalogue {
 public:
  // Switches to "<locale folder>/<language>/LC_MESSAGES/default.mo", or to the language
  // without its region ("es" for "es_ES"); texts stay untranslated when neither exists.
  // A language with a path separator is refused and the catalogue left as it was.
  void useLanguage(const std::string& language);
  // The translation of the message id, or the id itself.
  std::string translate(const std::string& msgid) const;

  // The folder that holds the language folders; by default "locale" beside the library file.
  void setLocaleFolder(const std::filesystem::path& folder);

 private:
  std::filesystem::path localeFolder() const;

  std::filesystem::path localeFolder_;
  std::unordered_map<std::string, std::string> texts_;
};

// The library's one catalogue instance.
LibraryCatalogue& libraryCatalogue();

// The message id through the library's catalogue (the keyword the texts are extracted by).
std::string translate(const char* msgid);
