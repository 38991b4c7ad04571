#pragma once
// A settings file in INI form standing in for one registry key of the current user:
// "Software\Dorlenta\Ondrelix ECG\DB" lives in <settings root>/Dorlenta/Ondrelix ECG/DB.ini,
// its subkeys ("Config", per-window names) are the file's sections. Keys are exact and
// case-sensitive and may hold slashes and blanks ("colorCode/Supra ventricular").
// Every write reaches the file before it returns.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSettings;

class IniSettings {
 public:
  explicit IniSettings(const std::filesystem::path& file);
  ~IniSettings();
  IniSettings(const IniSettings&) = delete;
  IniSettings& operator=(const IniSettings&) = delete;

  // The file that stands for a registry key under the settings root.
  static std::filesystem::path fileForKey(std::string_view registryKey);
  // The folder under which the settings files live: the user's XDG configuration
  // folder unless set otherwise (tests point it at a temporary folder).
  static std::filesystem::path root();
  static void setRoot(const std::filesystem::path& folder);

  const std::filesystem::path& file() const { return file_; }

  // The stored text, or nullopt when the section holds no such key.
  std::optional<std::string> read(std::string_view section, std::string_view key) const;
  // A list stored as its length under `countKey` and its texts under "<itemKey>0",
  // "<itemKey>1" and so on: at most `limit` texts are read, absent and empty ones left out;
  // `cut` tells that the stored length was above the limit.
  struct List {
    std::vector<std::string> texts;
    bool cut = false;
  };
  List readList(std::string_view section, std::string_view countKey, std::string_view itemKey,
                int limit) const;
  // Stores the text; throws ErgoError when the file cannot be written.
  void write(std::string_view section, std::string_view key, std::string_view value);

 private:
  std::filesystem::path file_;
  std::unique_ptr<QSettings> store_;
};
