#pragma once
// A live signal of the monitor tests: 250 Hz counts of a 10-bit converter over -2..2 mV
// (256 counts per millivolt), its leads named as on the 13-lead cable.
#include <functional>
#include <vector>

#include "StandardLeads.h"
#include "TBufferedSignal.h"

class MonitorSignal : public TBufferedSignal<short> {
 public:
  explicit MonitorSignal(int channels = 3) : TBufferedSignal<short>(256, 65536, channels, 250) {
    setResolution(10);
    setRange(-2.0, 2.0);
    nameStandardLeads(*this);
  }

  // Appends n samples of value(i) on every channel, i counting from the first sample.
  void add(int n, const std::function<short(int)>& value) {
    const int first = getSampleCount();
    std::vector<short> samples;
    for (int i = 0; i < n; ++i) samples.push_back(value(first + i));
    std::vector<const short*> channels(getChannelCount(), samples.data());
    appendChannels(channels.data(), n);
  }
};
