/*
 * Loads a gettext catalogue into a map and answers look-ups from it, giving back the msgid where
 * there is no translation. The folder has to be set before a language is chosen, because setting
 * it reloads nothing. The free translate function works on the one instance that the whole process
 * shares.
 */
#include "LibraryCatalogue.h"

#include <dlfcn.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>

namespace {

// The pairs of a gettext .mo file; nullopt when the file is missing or malformed.
std::optional<std::unordered_map<std::string, std::string>> readMoFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  const std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Builds the value byte by byte, so the result does not depend on the byte order of the machine.
  const auto word = [&](std::size_t offset, bool swapped) -> std::optional<std::uint32_t> {
    if (offset + 4 > data.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const auto byte = static_cast<std::uint8_t>(data[offset + (swapped ? 3 - i : i)]);
      value |= std::uint32_t(byte) << (8 * i);
    }
    return value;
  };
  const auto magic = word(0, false);
  if (!magic || (*magic != 0x950412de && *magic != 0xde120495)) return std::nullopt;
  // The magic number was read as little-endian; if it came out reversed, the file is big-endian
  // and every later word is read backwards.
  const bool swapped = *magic != 0x950412de;
  const auto count = word(8, swapped), originals = word(12, swapped), translations = word(16, swapped);
  if (!count || !originals || !translations) return std::nullopt;
  // A table entry is 8 bytes, length then offset: entry 2 of a table at 28 has them at 44 and 48.
  const auto text = [&](std::size_t table, std::uint32_t index) -> std::optional<std::string> {
    const auto length = word(table + 8 * std::size_t(index), swapped);
    const auto offset = word(table + 8 * std::size_t(index) + 4, swapped);
    if (!length || !offset || std::size_t(*offset) + *length > data.size()) return std::nullopt;
    return data.substr(*offset, *length);
  };
  std::unordered_map<std::string, std::string> texts;
  for (std::uint32_t i = 0; i < *count; ++i) {
    const auto original = text(*originals, i), translation = text(*translations, i);
    if (!original || !translation) return std::nullopt;
    // The empty msgid holds the catalogue's header, not a text to show.
    if (!original->empty()) texts[*original] = *translation;
  }
  return texts;
}

}  // namespace

void LibraryCatalogue::useLanguage(const std::string& language) {
  // A name with a slash could lead out of the locale folder; the texts in use then stay.
  if (language.find('/') != std::string::npos) return;
  const auto catalogue = [&](const std::string& name) {
    return readMoFile(localeFolder() / name / "LC_MESSAGES" / "default.mo");
  };
  auto texts = catalogue(language);
  // "es_AR" falls back to "es". If neither file can be read, the map is emptied and texts appear
  // untranslated.
  if (!texts) texts = catalogue(language.substr(0, language.find('_')));
  texts_ = texts.value_or(std::unordered_map<std::string, std::string>{});
}

std::string LibraryCatalogue::translate(const std::string& msgid) const {
  const auto found = texts_.find(msgid);
  return found == texts_.end() || found->second.empty() ? msgid : found->second;
}

void LibraryCatalogue::setLocaleFolder(const std::filesystem::path& folder) {
  localeFolder_ = folder;
}

std::filesystem::path LibraryCatalogue::localeFolder() const {
  if (!localeFolder_.empty()) return localeFolder_;
  Dl_info info{};
  // Finds the module that contains this code, so the default folder lies beside the library even
  // when the program is elsewhere.
  if (!dladdr(reinterpret_cast<void*>(&libraryCatalogue), &info) || !info.dli_fname) return "locale";
  return std::filesystem::path(info.dli_fname).parent_path() / "locale";
}

LibraryCatalogue& libraryCatalogue() {
  static LibraryCatalogue catalogue;
  return catalogue;
}

std::string translate(const char* msgid) {
  return libraryCatalogue().translate(msgid);
}
