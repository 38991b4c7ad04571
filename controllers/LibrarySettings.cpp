/*
 * Looks up one key by scanning the INI file from the top at each call, so an edit to the file is
 * seen by the next read. The path comes from file(), where an injected path takes precedence over
 * the user's configuration folder. A file that cannot be opened yields no lines and therefore
 * reads as an absent key.
 */
#include "LibrarySettings.h"

#include <QStandardPaths>
#include <fstream>

#include "DriverHelpers.h"

namespace librarySettings {
namespace {

std::filesystem::path injectedFile;

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::filesystem::path file() {
  if (!injectedFile.empty()) return injectedFile;
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return std::filesystem::path(folder.toStdString()) / "Dorlenta" / "Ondrelix Ergometría" / "DB.ini";
}

void setFile(const std::filesystem::path& file) {
  injectedFile = file;
}

std::optional<std::string> read(const std::string& key) {
  std::ifstream in(file());
  bool inConfig = false;
  for (std::string line; std::getline(in, line);) {
    const std::string_view text = trimmed(line);
    if (text.starts_with('[') && text.ends_with(']')) {
      inConfig = sameText(text.substr(1, text.size() - 2), "Config");
      continue;
    }
    // The first '=' splits the line, so a value may contain '=' itself. When a key is repeated,
    // its first line wins.
    const auto equals = text.find('=');
    if (inConfig && equals != std::string_view::npos && sameText(trimmed(text.substr(0, equals)), key))
      return std::string(trimmed(text.substr(equals + 1)));
  }
  return std::nullopt;
}

std::string read(const std::string& key, const std::string& fallback) {
  return read(key).value_or(fallback);
}

}  // namespace librarySettings
