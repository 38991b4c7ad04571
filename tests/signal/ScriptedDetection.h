#pragma once
// A detector fed scripted lead records over a live-like signal of QRS-like spikes, for the
// on-line detector's fusion and beats-in-doubt tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "IOnlineQRSDetectorObserver.h"
#include "TBufferedBeatList.h"
#include "TBufferedSignal.h"
#include "TOnlineQRSDetector.h"

// A detector whose leads report the records a test gives them, on the next process().
class ScriptedDetector : public TOnlineQRSDetector, public IOnlineQRSDetectorObserver {
 public:
  void setSignal(TSignal* s, double start, double end) override {
    TOnlineQRSDetector::setSignal(s, start, end);
    given.assign(s->getChannelCount(), {});
    pending.assign(s->getChannelCount(), absent);
  }
  int pendingBeat(int channel) const override { return pending[channel]; }
  int processChannel(int channel, int, int, BeatData* out) override {
    int n = 0;
    for (const BeatData& record : given[channel]) out[n++] = record;
    given[channel].clear();
    return n;
  }
  void beatDetected(TOnlineQRSDetector*, TBeat* beat) override { emitted.push_back(*beat); }

  // A record at `fiducial` (samples) with an upright QRS whose R is at the fiducial.
  void give(int channel, int fiducial, short polarity = 1) {
    BeatData record;
    record.fiducial = fiducial;
    record.qrsPolarity = polarity;
    if (polarity) record.r = fiducial;
    given[channel].push_back(record);
  }
  void giveAll(int fiducial, int leads) {
    for (int c = 0; c < leads; ++c) give(c, fiducial);
  }

  std::vector<std::vector<BeatData>> given;
  std::vector<int> pending;  // each lead's beat found but not yet recorded
  std::vector<TBeat> emitted;
};

// A live-like signal whose leads carry a QRS-like spike (a triangle of 64 ms) at every
// beat given, or nothing for flat leads.
class Fusion : public ::testing::Test {
 protected:
  void build(int channels, std::vector<int> flat = {}) {
    signal = std::make_unique<TBufferedSignal<short>>(1024, 20480, channels, 250);
    signal->setResolution(10);
    list = std::make_unique<TBufferedBeatList>(signal.get(), 200);
    this->flat = std::move(flat);
    detector.beatList = list.get();
    detector.addObserver(&detector);
    detector.setSignal(signal.get(), 0.0, 0.0);
  }
  // Stops the detector and starts it afresh on a new signal.
  void restart(int channels) {
    detector.reset();
    detector.removeObserver(&detector);
    detector.emitted.clear();
    spikes.clear();
    build(channels);
  }
  double sample(int i, int lead) const {
    // A motion burst: uniform noise of +-200 counts, as tall as the spikes and steeper.
    double value = noiseFrom <= i && i < noiseTo ? noise() : 0.0;
    for (const Spike& s : spikes)
      if (std::abs(i - s.at) < 8)
        value += (lead < s.invertedFrom ? 1 : -1) * s.height * (8 - std::abs(i - s.at)) / 8.0;
    return value;
  }
  // Appends samples up to `seconds` and runs one process().
  void processUpTo(double seconds) {
    const int channels = signal->getChannelCount();
    std::vector<short> frame(channels);
    while (signal->getSampleCount() < static_cast<int>(seconds * 250)) {
      const int i = signal->getSampleCount();
      for (int c = 0; c < channels; ++c)
        frame[c] =
            std::find(flat.begin(), flat.end(), c) == flat.end() ? static_cast<short>(sample(i, c)) : 0;
      signal->appendData(frame.data(), static_cast<unsigned>(channels * sizeof(short)));
    }
    detector.process();
  }
  // A spike at `t` s, inverted in the leads from `invertedFrom` on.
  void spike(double t, double height = 200.0, int invertedFrom = maxLeads) {
    spikes.push_back({static_cast<int>(t * 250), height, invertedFrom});
  }
  // Gives every lead a record per beat at the given times (s) and processes each.
  void beatsAt(const std::vector<double>& times, int leads) {
    for (double t : times) {
      spike(t);
      detector.giveAll(static_cast<int>(t * 250), leads);
      processUpTo(t + 0.3);
    }
  }
  std::vector<double> regular(int count, double from = 1.0, double rr = 0.8) {
    std::vector<double> times;
    for (int k = 0; k < count; ++k) times.push_back(from + k * rr);
    return times;
  }

  std::unique_ptr<TBufferedSignal<short>> signal;
  std::unique_ptr<TBufferedBeatList> list;
  std::vector<int> flat;
  struct Spike {
    int at;
    double height;
    int invertedFrom;
  };
  static constexpr int maxLeads = TOnlineQRSDetector::maxLeads;
  std::vector<Spike> spikes;
  int noiseFrom = 0, noiseTo = 0;
  mutable std::uniform_int_distribution<int> noiseLevel{-200, 200};
  mutable std::minstd_rand generator{7};
  int noise() const { return noiseLevel(generator); }
  ScriptedDetector detector;
};

// 13 leads of which 7 show the QRS: an agreement of 7/13; a premature beat a fifth as steep
// as the others is in doubt and held until the next beat.
class Prematurity : public Fusion {
 protected:
  void beat(double t, double height = 200.0) {
    spike(t, height);
    for (int c = 0; c < signal->getChannelCount(); ++c)
      detector.give(c, static_cast<int>(t * 250), c < 7 ? 1 : 0);
    processUpTo(t + 0.3);
  }
  // A detection at `t` in the first `leads` leads, of a spike inverted from lead `invertedFrom` on.
  void detection(double t, double height, int invertedFrom, int leads) {
    spike(t, height, invertedFrom);
    for (int c = 0; c < leads; ++c) detector.give(c, static_cast<int>(t * 250));
    processUpTo(t + 0.3);
  }
  std::vector<std::pair<double, bool>> emitted() const {
    std::vector<std::pair<double, bool>> result;
    for (const TBeat& b : detector.emitted) result.emplace_back(b.getMeasure(0, 0), b.valid);
    return result;
  }
  // Whether a valid beat was emitted within 5 ms of `t` s.
  bool keptNear(double t) const {
    const auto result = emitted();
    return std::any_of(result.begin(), result.end(),
                       [&](const auto& b) { return b.second && std::abs(b.first - t) < 0.005; });
  }
  // Whether a beat of that validity was emitted at `t` s.
  bool emittedAs(double t, bool valid) const {
    const auto result = emitted();
    return std::find(result.begin(), result.end(), std::make_pair(t, valid)) != result.end();
  }
};
