#pragma once
// Small in-memory recordings for the ECG strip's tests: a signal of 250 Hz with leads
// named "I", "II", ..., a beat list in memory and a beat every 0.8 s.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TBeatList.h"
#include "TBufferedSignal.h"

// A beat list held in a vector.
class MemoryBeatList : public TBeatList {
 public:
  int getCount() const override { return static_cast<int>(beats.size()); }
  bool getBeat(int i, TBeat& out) override {
    if (i < 0 || i >= getCount()) return false;
    out = beats[i];
    return true;
  }
  int addBeat(const TBeat& beat) override {
    beats.push_back(beat);
    beats.back().id = getCount() - 1;
    return getCount() - 1;
  }
  void updateBeat(const TBeat& beat) override { beats[beat.id] = beat; }
  void deleteBeat(int i) override {
    beats[i].classId = -1;
    beats[i].valid = false;
  }
  void restoreBeat(int i) override {
    beats[i].classId = 0;
    beats[i].valid = true;
  }

  std::vector<TBeat> beats;
};

// `seconds` of `channels` leads at 250 Hz, 10-bit samples over -range..range mV (one step
// is 1/204.8 mV at the default 2.5); every lead carries `wave` (mV) of the time.
template <typename Wave>
std::unique_ptr<TBufferedSignal<short>> makeSignal(double seconds, int channels, Wave wave,
                                                   double range = 2.5) {
  const int n = static_cast<int>(seconds * 250);
  const int block = 4096;
  auto signal =
      std::make_unique<TBufferedSignal<short>>(block, ((n + block - 1) / block + 1) * block, channels, 250);
  signal->setRange(-range, range);
  signal->setResolution(10);
  static const char* const names[] = {"I",  "II", "III", "aVR", "aVL", "aVF", "V1", "V2",
                                      "V3", "V4", "V5",  "V6",  "CM5", "X1",  "X2", "X3"};
  for (int c = 0; c < channels; ++c) signal->getChannel(c)->setName(names[c]);
  std::vector<std::vector<short>> data(channels, std::vector<short>(n));
  std::vector<const short*> pointers;
  for (int c = 0; c < channels; ++c) {
    for (int i = 0; i < n; ++i)
      data[c][i] = static_cast<short>(std::lround(wave(i / 250.0, c) * 512 / range));
    pointers.push_back(data[c].data());
  }
  signal->appendChannels(pointers.data(), n);
  return signal;
}

inline std::unique_ptr<TBufferedSignal<short>> flatSignal(double seconds, int channels = 3) {
  return makeSignal(seconds, channels, [](double, int) { return 0.0; });
}

// Beats every 0.8 s from 0.5 s, 0.1 s long, with RR 0.8 (none for the first), mean RR
// 0.8, fiducial and R points at the beat's time + 0.05 s on every lead.
inline void addRegularBeats(MemoryBeatList& list, TSignal* signal, double seconds) {
  for (double t = 0.5; t + 0.1 < seconds; t += 0.8) {
    TBeat beat(list.getCount(), signal);
    beat.time = t;
    beat.duration = 0.1;
    if (list.getCount() > 0) beat.setGlobalValue(TBeat::rrInterval, 0.8);
    beat.setGlobalValue(TBeat::meanRR, 0.8);
    for (int c = 0; c < signal->getChannelCount(); ++c) {
      beat.setMeasure(c, TBeat::fiducialTime, t + 0.05);
      beat.setMeasure(c, TBeat::rWaveTime, t + 0.05);
    }
    list.addBeat(beat);
  }
}
