#pragma once
// The live test window's stored choices, section "FormSession" of the program's settings:
// read once when a window is built, written once when it is destroyed.
#include <array>
#include <cstdint>

struct SessionChoices {
  static constexpr const char* registryKey = "Software\\Dorlenta\\Ondrelix ECG";
  static constexpr const char* section = "FormSession";
  static constexpr int leadCount = 13;

  bool useMonitor2 = true;
  bool filter = false;
  bool autoStep = true;
  bool beepBeat = false;
  bool beepEndStage = false;
  bool showStrip = true;
  bool showTables = true;
  int ecgDisplayChannel = 0;
  std::array<bool, leadCount> showLead1{};
  std::array<bool, leadCount> showLead2{};
  std::array<std::uint8_t, leadCount> clearLead{};

  // The choices of a new window whose monitors show the given leads: buttons as the form
  // defines them, the strip on CM5 when it is shown, else on lead I.
  // Whether a monitor shows a lead chosen for it: CM5, the last, only while "Habilitar CM5" is set.
  static bool monitorShows(int lead, bool chosen, bool showCM5) {
    return chosen && (lead != leadCount - 1 || showCM5);
  }
  static SessionChoices defaults(const std::array<bool, leadCount>& monitor1,
                                 const std::array<bool, leadCount>& monitor2, bool showCM5);
  // The stored values over the defaults. A stored true never presses a button the form
  // leaves released (the filter aside); under "ECG" (protocol type 2) both panels start
  // hidden. Values that are missing or not numbers keep the defaults.
  static SessionChoices read(const SessionChoices& defaults, int protocolType);
  // Stores every value; the two panel buttons not under "ECG".
  void write(int protocolType) const;
};
