/*
 * Keeps one process-wide reader that it does not own, so an installed reader must outlive its use.
 */
#include "ConfigReader.h"

namespace {
ConfigReader* installed = nullptr;
}

ConfigReader* configReader() {
  return installed;
}

void setConfigReader(ConfigReader* reader) {
  installed = reader;
}

std::string readConfigString(const std::string& key, const std::string& fallback) {
  return installed ? installed->getConfigString(key) : fallback;
}
