// A settings file: a counted list, as the conclusion view reads its predefined texts (at
// most 1000), and settings of the section "Config".
#include <cstdint>

#include "FuzzFolder.h"
#include "IniSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const IniSettings settings(fuzz::writeInput("settings.ini", data, size));
  settings.readList("FrameConclusion", "PredefinedTextCount", "PredefinedText", 1000);
  for (const char* key : {"language/application", "adquisition/ECGGain", "analysis/arrhythmia/pauseInterval"})
    settings.read("Config", key);
  return 0;
}
