// The settings store: text values under exact keys in the section "Config", with a
// table of built-in defaults.
#include <array>

#include "ErgoError.h"
#include "IniSettings.h"
#include "TErgoProtocolStage.h"
#include "TVclErgoDatabase.h"
#include "TextFormat.h"
#include "Translation.h"
#include "XmlUtil.h"

namespace {

const char* const section = "Config";

// The key points at a literal, while the value is an owned string, because some defaults are
// formatted at run time.
struct ConfigDefault {
  const char* key;
  std::string value;
};

// Built on the first call and kept from then on, so the formatting calls don't run during static
// initialisation. The array size must equal the number of rows: a surplus row does not compile,
// and a missing one would leave an entry with a null key for getDefaultConfigValue to compare
// with.
const std::array<ConfigDefault, 22>& configDefaults() {
  static const std::array<ConfigDefault, 22> table = {{
      {"adquisition/ECGGain", text::formatFixed(2.0, 2)},
      {"filter/baseline", "yes"},
      {"filter/noise", "notch50hz"},
      {"process/STCalc", "manual"},
      {"process/STPoint", "80"},
      {"workingUnits/treadmillSpeed", "km/h"},
      {"workingUnits/treadmillIncline", "%"},
      {"workingUnits/ergometerWorkload", "kgm/min"},
      {"analysis/ST/depressionLimit", "1.0"},
      {"analysis/ST/elevationLimit", "1.0"},
      {"analysis/arrhythmia/pauseInterval", "2.0"},
      {"analysis/arrhythmia/tachycardiaBPMLimit", "120"},
      {"analysis/arrhythmia/bradycardiaBPMLimit", "60"},
      {"analysis/HRV/awakeStartTime", "12:00"},
      {"analysis/HRV/awakeEndTime", "18:00"},
      {"analysis/HRV/asleepStartTime", "00:00"},
      {"analysis/HRV/asleepEndTime", "06:00"},
      {"colorCode/Normal", text::formatInt(0)},
      {"colorCode/Ventricular", text::formatInt(255)},
      {"colorCode/Supra ventricular", text::formatInt(16711680)},
      {"colorCode/Indeterminado", text::formatInt(0)},
      {"colorGroup/name", "default"},
  }};
  return table;
}

// The stage parameter whose units each working-unit setting holds.
const std::array<std::pair<const char*, const char*>, 3> unitSettings = {{
    {"workingUnits/treadmillSpeed", "speed"},
    {"workingUnits/treadmillIncline", "incline"},
    {"workingUnits/ergometerWorkload", "workload"},
}};

}  // namespace

// Linear search by exact, case-sensitive key; a key without a default gives an empty string.
std::string TVclErgoDatabase::getDefaultConfigValue(const std::string& key) {
  for (const ConfigDefault& entry : configDefaults())
    if (key == entry.key) return entry.value;
  return {};
}

// A stored empty text counts as missing, so writing "" to a key that has a default brings that
// default back.
std::string TVclErgoDatabase::getConfigString(const std::string& key) {
  std::string value = settings->read(section, key).value_or("");
  return value.empty() ? getDefaultConfigValue(key) : value;
}

// Keys outside unitSettings come back unchecked. For the three unit settings, a unit that the
// stage parameter does not accept is replaced in the result alone: the settings file keeps the
// text it had.
std::string TVclErgoDatabase::getConfigUnits(const std::string& key) {
  const std::string units = getConfigString(key);
  for (const auto& [setting, parameter] : unitSettings)
    if (key == setting && !TErgoProtocolStage::hasUnits(parameter, units)) {
      const std::string fallback = getDefaultConfigValue(key);
      noteOnce(i18n::N_("El ajuste \"%s\" de %s tiene una unidad no reconocida: \"%s\"; se usa \"%s\"."),
               {key, settings->file().string(), units, fallback});
      return fallback;
    }
  return units;
}

void TVclErgoDatabase::setConfigString(const std::string& key, const std::string& value) {
  settings->write(section, key, value);
}

// Reads the store directly, without the table of defaults: a missing key, or text that
// parseDecimal cannot read, is false, and a number other than 0 is true.
bool TVclErgoDatabase::getConfigBool(const std::string& key) {
  return parseDecimal(settings->read(section, key).value_or("")).value_or(0) != 0;
}

// Stored as digits because getConfigBool compares a number with 0; words such as "yes" belong to
// the text settings.
void TVclErgoDatabase::setConfigBool(const std::string& key, bool value) {
  settings->write(section, key, value ? "1" : "0");
}
