#pragma once
// Shared by the beat-class and clustering tests: an in-memory beat list, a wavelet transform whose scales are
// a signal the test writes, and beats with the measures the classification reads.
#include <memory>
#include <vector>

#include "ErgoError.h"
#include "StartupLabels.h"
#include "TBeatClassification.h"
#include "TBeatList.h"
#include "TSignal.h"
#include "TWaveletTransform.h"

namespace classtest {

class MemoryBeatList : public TBeatList {
 public:
  explicit MemoryBeatList(TSignal* signal) : signal(signal) {}

  int getCount() const override { return static_cast<int>(beats.size()); }
  bool getBeat(int i, TBeat& out) override {
    if (i < 0 || i >= getCount()) return false;
    out = beats[i];
    out.setId(i, signal);
    out.valid = out.classId >= 0;
    ++reads;
    return true;
  }
  int addBeat(const TBeat& beat) override {
    beats.push_back(beat);
    return getCount() - 1;
  }
  void updateBeat(const TBeat& beat) override {
    if (beat.id >= 0 && beat.id < getCount()) beats[beat.id] = beat;
  }
  void deleteBeat(int i) override { beats[i].classId = -1; }
  void restoreBeat(int i) override { beats[i].classId = 0; }

  TSignal* signal;
  std::vector<TBeat> beats;
  int reads = 0;
};

// A signal of doubles held in memory and written sample by sample.
class ArraySignal : public TSignal {
 public:
  ArraySignal(int channels, int samples, int rate = 250)
      : TSignal(channels, rate, 4096), data(channels, std::vector<double>(samples, 0.0)) {
    sampleCount = samples;
  }
  ~ArraySignal() override { releaseBlocks(); }

  int getSample(int channel, int index) override { return static_cast<int>(value(channel, index)); }
  void getSamples(int channel, int first, int count, double* out) override {
    for (int k = 0; k < count; ++k) out[k] = value(channel, first + k);
  }
  void* loadBlock(int, int) override { return nullptr; }
  void freeBlock(void*) override {}

  // Adds `values` to the lead from the sample of time t on.
  void add(int lead, double t, const std::vector<double>& values) {
    const int first = timeToSample(t);
    for (size_t k = 0; k < values.size(); ++k)
      if (first + k < data[lead].size()) data[lead][first + k] += values[k];
  }
  double value(int channel, int index) const {
    return index >= 0 && index < sampleCount ? data[channel][index] : 0.0;
  }

  std::vector<std::vector<double>> data;
};

// Every scale is one array signal that the test writes.
class FixedTransform : public TWaveletTransform {
 public:
  FixedTransform(int channels, int samples) : scale(channels, samples) {}
  TSignal* getScale(int i) override { return i >= 0 && i < scaleCount ? &scale : nullptr; }

  ArraySignal scale;
};

struct BeatSpec {
  double time = 1.0;  // fiducial point, s
  double rr = 0.8;
  double meanRR = 0.8;
  int polarity = 1;     // in every lead
  double width = 0.08;  // QRS width in every lead, s; 0 for none
};

inline TBeat makeBeat(TSignal* signal, const BeatSpec& wanted) {
  TBeat beat(0, signal);
  beat.time = wanted.time - 0.1;
  beat.duration = 0.6;
  beat.setGlobalValue(TBeat::rrInterval, wanted.rr);
  beat.setGlobalValue(TBeat::meanRR, wanted.meanRR);
  beat.setGlobalValue(TBeat::heartRate, wanted.meanRR > 0 ? 60 / wanted.meanRR : 0);
  for (int lead = 0; lead < signal->getChannelCount(); ++lead) {
    beat.setMeasure(lead, TBeat::fiducialTime, wanted.time);
    beat.setMeasure(lead, TBeat::qrsPolarity, wanted.polarity);
    if (wanted.width > 0) beat.setMeasure(lead, TBeat::qrsWidth, wanted.width);
  }
  return beat;
}

}  // namespace classtest
