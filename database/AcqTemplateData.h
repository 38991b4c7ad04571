#pragma once
// One lead layout of the live monitors ("ACQTEMPLATES"). The lead lists follow the
// order I, II, III, aVR, aVL, aVF, V1 to V6, CM5.
#include <array>
#include <cstdint>
#include <string>

struct AcqTemplateData {
  static constexpr int leadCount = 13;

  std::string name;
  std::array<uint8_t, leadCount> ClearLead{};
  std::array<uint8_t, leadCount> ShowLead_1{};
  std::array<uint8_t, leadCount> ShowLead_2{};
  uint8_t UseMonitor2 = 0;
  uint8_t Selected = 0;

  friend bool operator==(const AcqTemplateData&, const AcqTemplateData&) = default;
};
