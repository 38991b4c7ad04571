/*
 * Loads and saves the live test window's choices as text in one settings section. Reading starts
 * from a copy of the defaults and puts the stored values over it; writing stores flags as "1" or
 * "0" and the channel as a decimal number. Both directions build the numbered keys with the same
 * helper, so a key renamed on one side must be renamed on the other.
 */
#include "SessionChoices.h"

#include <optional>
#include <string>

#include "IniSettings.h"
#include "TErgoProtocol.h"

namespace {

std::string indexed(const char* name, int index) {
  return std::string(name) + "[" + std::to_string(index) + "]";
}

// The whole text must be a number: "12x" stops the conversion after two of three characters and
// counts as missing. Text without digits and numbers too large for an int throw, and end up the
// same way.
std::optional<int> storedInt(const IniSettings& settings, const std::string& key) {
  const std::optional<std::string> text = settings.read(SessionChoices::section, key);
  if (!text) return std::nullopt;
  try {
    std::size_t used = 0;
    const int value = std::stoi(*text, &used);
    if (used == text->size()) return value;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

// Every nonzero number is true, so "2" reads like "1".
bool storedBool(const IniSettings& settings, const std::string& key, bool fallback) {
  const std::optional<int> value = storedInt(settings, key);
  return value ? *value != 0 : fallback;
}

}  // namespace

SessionChoices SessionChoices::defaults(const std::array<bool, leadCount>& monitor1,
                                        const std::array<bool, leadCount>& monitor2, bool showCM5) {
  SessionChoices choices;
  // Channels count from 0, so with 13 leads the last one is channel 12.
  choices.ecgDisplayChannel = showCM5 ? leadCount - 1 : 0;
  choices.showLead1 = monitor1;
  choices.showLead2 = monitor2;
  return choices;
}

SessionChoices SessionChoices::read(const SessionChoices& defaults, int protocolType) {
  const IniSettings settings(IniSettings::fileForKey(registryKey));
  SessionChoices choices = defaults;
  choices.useMonitor2 = storedBool(settings, "UseMonitor2", true);
  choices.filter = storedBool(settings, "Filter", false);
  choices.autoStep = defaults.autoStep && storedBool(settings, "AutoStep", true);
  choices.beepBeat = defaults.beepBeat && storedBool(settings, "BeepBeat", true);
  choices.beepEndStage = defaults.beepEndStage && storedBool(settings, "BeepEndStage", true);
  choices.showStrip = defaults.showStrip && storedBool(settings, "ShowStrip", true);
  choices.showTables = defaults.showTables && storedBool(settings, "ShowTables", true);
  choices.ecgDisplayChannel = storedInt(settings, "EcgDisplayChannel").value_or(defaults.ecgDisplayChannel);
  for (int d = 0; d < leadCount; ++d) {
    choices.showLead1[d] = storedBool(settings, indexed("ShowLead_1", d), defaults.showLead1[d]);
    choices.showLead2[d] = storedBool(settings, indexed("ShowLead_2", d), defaults.showLead2[d]);
    choices.clearLead[d] = storedBool(settings, indexed("ClearLead", d), false) ? 1 : 0;
  }
  // Stands after the reads because it must override whatever was stored for the two panels.
  if (protocolType == TErgoProtocol::ecg) choices.showStrip = choices.showTables = false;
  return choices;
}

void SessionChoices::write(int protocolType) const {
  IniSettings settings(IniSettings::fileForKey(registryKey));
  auto put = [&settings](const std::string& key, bool value) {
    settings.write(section, key, value ? "1" : "0");
  };
  put("UseMonitor2", useMonitor2);
  put("Filter", filter);
  put("AutoStep", autoStep);
  put("BeepBeat", beepBeat);
  put("BeepEndStage", beepEndStage);
  // Under this type read() forces both panels off; storing that would overwrite the choice kept
  // for the other types.
  if (protocolType != TErgoProtocol::ecg) {
    put("ShowStrip", showStrip);
    put("ShowTables", showTables);
  }
  settings.write(section, "EcgDisplayChannel", std::to_string(ecgDisplayChannel));
  for (int d = 0; d < leadCount; ++d) {
    put(indexed("ShowLead_1", d), showLead1[d]);
    put(indexed("ShowLead_2", d), showLead2[d]);
    put(indexed("ClearLead", d), clearLead[d] != 0);
  }
}
