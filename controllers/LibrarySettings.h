#pragma once
// Internal. The library's own settings, apart from the program's: the key
// "Software\Dorlenta\Ondrelix Ergometría\DB", section "Config", kept as the INI file
// "Dorlenta/Ondrelix Ergometría/DB.ini" of the user's configuration folder. Keys are
// written as they are named ("controller/nodeID=2") and read without regard to case.
#include <filesystem>
#include <optional>
#include <string>

namespace librarySettings {

// The value stored under the key in section "Config"; nullopt when absent.
std::optional<std::string> read(const std::string& key);
// The stored value, or `fallback` when absent (a value present but empty stays empty).
std::string read(const std::string& key, const std::string& fallback);

// The file read; setFile points it elsewhere (tests), an empty path restores the user's file.
std::filesystem::path file();
void setFile(const std::filesystem::path& file);

}  // namespace librarySettings
