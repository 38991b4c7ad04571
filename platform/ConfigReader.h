#pragma once
// Seam through which the processing layers read settings by key. The database
// installs itself as the reader; with none installed every key reads as its default.
// The test engine is handed its reader by its creator instead.
#include <string>

class ConfigReader {
 public:
  virtual ~ConfigReader() = default;
  // The text stored under the key, or the key's built-in default when missing or empty.
  virtual std::string getConfigString(const std::string& key) = 0;
  // The key's built-in default; empty for a key without one, and for every key of a
  // reader that keeps no defaults.
  virtual std::string getDefaultConfigValue(const std::string&) { return {}; }
};

// The installed reader, or null.
ConfigReader* configReader();
void setConfigReader(ConfigReader* reader);

// The reader's text for the key; `fallback` when no reader is installed.
std::string readConfigString(const std::string& key, const std::string& fallback);
