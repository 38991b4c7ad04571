/*
 * Keeps the process's language, text domain and loaded catalogues in one mutex-guarded object,
 * which the free functions forward to. A lookup loads the catalogue for its language and domain on
 * first use, caches it, and falls back to the message id when no text is found. substitute() then
 * fills values into a translated pattern without touching that state, and LanguageSwitch changes
 * language and domain for a scope.
 */
#include "Translation.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <utility>

#include "MoCatalogue.h"

namespace i18n {

namespace {

constexpr const char* sourceLanguage = "es";
constexpr const char* defaultDomain = "default";

// A language or domain name becomes one path component, never more.
bool isPlainName(const std::string& name) {
  // Besides "..", separators matter because joining an absolute path would replace the locale
  // folder altogether.
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

std::string lowerCase(std::string text) {
  // std::tolower is undefined for negative values, which a plain char holding a UTF-8 byte may
  // have; hence the unsigned parameter.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::filesystem::path programLocaleFolder() {
  std::error_code error;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  // When the link cannot be read, the relative path is resolved against the working directory.
  if (error) return "locale";
  return program.parent_path() / "locale";
}

// Public methods take the mutex; the private folder() and catalogue() expect it to be held
// already. The mutex is not recursive, so a public method called from inside another would
// deadlock.
class Translations {
 public:
  static Translations& instance() {
    static Translations translations;
    return translations;
  }

  void setLocaleFolder(const std::filesystem::path& folder) {
    const std::lock_guard lock(mutex_);
    folder_ = folder;
    // Cached entries, including those recording a missing catalogue, belong to the previous
    // folder.
    catalogues_.clear();
  }

  std::filesystem::path localeFolder() {
    const std::lock_guard lock(mutex_);
    return folder();
  }

  void setLanguage(const std::string& language) {
    const std::lock_guard lock(mutex_);
    language_ = language.empty() ? sourceLanguage : language;
  }

  std::string language() {
    const std::lock_guard lock(mutex_);
    return language_;
  }

  void setTextDomain(const std::string& domain) {
    const std::lock_guard lock(mutex_);
    domain_ = domain.empty() ? defaultDomain : domain;
  }

  std::string textDomain() {
    const std::lock_guard lock(mutex_);
    return domain_;
  }

  // A null domain means the current one, read under the same lock as the language. The text is
  // returned as a copy because the catalogue it comes from may be dropped by setLocaleFolder()
  // once the lock is released.
  std::string translate(const std::string* domain, std::string_view msgid) {
    const std::lock_guard lock(mutex_);
    const auto* catalogue = this->catalogue(language_, domain ? *domain : domain_);
    const auto* text = catalogue ? catalogue->find(msgid) : nullptr;
    return text ? *text : std::string(msgid);
  }

 private:
  std::filesystem::path folder() {
    // Resolved on first need; setting an empty folder brings the default back the same way.
    if (folder_.empty()) folder_ = programLocaleFolder();
    return folder_;
  }

  // The catalogue of the language, else of the language without its region and in lower case
  // (codes are stored as typed; the folders are lower case); loaded once.
  const MoCatalogue* catalogue(const std::string& language, const std::string& domain) {
    auto key = std::make_pair(language, domain);
    // A stored null means an earlier search failed, so a missing file is not looked for at every
    // text. A catalogue added later for that language and domain is noticed after
    // setLocaleFolder() clears the cache.
    if (const auto found = catalogues_.find(key); found != catalogues_.end()) return found->second.get();
    std::unique_ptr<MoCatalogue> loaded;
    if (isPlainName(language) && isPlainName(domain)) {
      const auto file = [&](const std::string& name) {
        return folder() / name / "LC_MESSAGES" / (domain + ".mo");
      };
      auto mo = MoCatalogue::load(file(language));
      // "pt_BR" is tried as it stands, then as "pt"; "EN" is tried, then "en". For plain "en" both
      // names are equal and the second load is skipped.
      const auto base = lowerCase(language.substr(0, language.find('_')));
      if (!mo && base != language) mo = MoCatalogue::load(file(base));
      if (mo) loaded = std::make_unique<MoCatalogue>(std::move(*mo));
    }
    // The key is the language as requested, so "pt_BR" and "pt" hold separate copies even when
    // read from the same file.
    return catalogues_.emplace(std::move(key), std::move(loaded)).first->second.get();
  }

  std::mutex mutex_;
  std::filesystem::path folder_;
  std::string language_ = sourceLanguage;
  std::string domain_ = defaultDomain;
  std::map<std::pair<std::string, std::string>, std::unique_ptr<MoCatalogue>> catalogues_;
};

}  // namespace

void setLocaleFolder(const std::filesystem::path& folder) {
  Translations::instance().setLocaleFolder(folder);
}

std::filesystem::path localeFolder() {
  return Translations::instance().localeFolder();
}

void setLanguage(const std::string& language) {
  Translations::instance().setLanguage(language);
}

std::string language() {
  return Translations::instance().language();
}

void setTextDomain(const std::string& domain) {
  Translations::instance().setTextDomain(domain);
}

std::string textDomain() {
  return Translations::instance().textDomain();
}

std::string _(std::string_view msgid) {
  return Translations::instance().translate(nullptr, msgid);
}

// Leaves the current text domain as it is.
std::string dgettext(const std::string& domain, std::string_view msgid) {
  return Translations::instance().translate(&domain, msgid);
}

namespace {

bool isValueDirective(char c) {
  return c == 's' || c == 'i' || c == 'd';
}

// The value number of "%<number>$s" at `at` (just after the '%') and the position after it;
// 0 when the text is no such directive or the number is beyond `count`.
std::pair<std::size_t, std::size_t> positionalDirective(std::string_view pattern, std::size_t at,
                                                        std::size_t count) {
  std::size_t number = 0;
  std::size_t i = at;
  // Stopping once the number exceeds count keeps a long run of digits from overflowing. For "%2$s"
  // with two values, `at` is 1, the loop ends on the '$' at 2, and the result is {2, 4}.
  for (; i < pattern.size() && pattern[i] >= '0' && pattern[i] <= '9' && number <= count; ++i)
    number = number * 10 + static_cast<std::size_t>(pattern[i] - '0');
  if (i == at || number == 0 || number > count || i + 1 >= pattern.size() || pattern[i] != '$' ||
      !isValueDirective(pattern[i + 1]))
    return {0, at};
  return {number, i + 2};
}

}  // namespace

// Numbered directives do not advance the in-order position: "%2$s, %1$s, %s" with "a" and "b"
// gives "b, a, a". Inserted values are not scanned again, so a '%' inside one stays literal.
std::string substitute(std::string_view pattern, std::initializer_list<std::string_view> values) {
  std::string text;
  auto next = values.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // A '%' at the very end has no directive and is copied as text.
    const char directive = i + 1 < pattern.size() && pattern[i] == '%' ? pattern[i + 1] : '\0';
    const auto [number, end] = directive ? positionalDirective(pattern, i + 1, values.size())
                                         : std::pair<std::size_t, std::size_t>{0, i};
    if (directive == '%') {
      text += '%';
      ++i;
    } else if (number > 0) {
      text += values.begin()[number - 1];
      // The loop's own increment then lands on `end`, the first character after the directive.
      i = end - 1;
    } else if (isValueDirective(directive) && next != values.end()) {
      text += *next++;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}

std::vector<std::string> installedLanguages(const std::string& domain) {
  std::vector<std::string> languages;
  if (!isPlainName(domain)) return languages;
  std::error_code error;
  // With the error code, a missing or unreadable folder yields an empty range, and so an empty
  // list, instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(localeFolder(), error)) {
    const auto name = entry.path().filename().string();
    if (isPlainName(name) &&
        std::filesystem::is_regular_file(entry.path() / "LC_MESSAGES" / (domain + ".mo"), error))
      languages.push_back(name);
  }
  std::sort(languages.begin(), languages.end());
  return languages;
}

// The initialisers save the current values before the body replaces them. The settings are
// process-wide, so other threads translate with the switched ones too; nested switches must end in
// reverse order to restore correctly.
LanguageSwitch::LanguageSwitch(const std::string& language, const std::string& domain)
    : language_(i18n::language()), domain_(textDomain()) {
  setLanguage(language);
  setTextDomain(domain);
}

LanguageSwitch::~LanguageSwitch() {
  setLanguage(language_);
  setTextDomain(domain_);
}

}  // namespace i18n
