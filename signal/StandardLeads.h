#pragma once
// The lead order of the workstation's 13-lead recordings: the 12 standard leads, then CM5.
#include <array>

#include "TSignal.h"

inline constexpr std::array<const char*, 13> standardLeadNames = {
    "I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6", "CM5"};

// Names the signal's channels in that order, as far as both go.
inline void nameStandardLeads(TSignal& signal) {
  for (int i = 0; i < signal.getChannelCount() && i < static_cast<int>(standardLeadNames.size()); ++i)
    signal.getChannel(i)->setName(standardLeadNames[i]);
}
