// Global intervals of a resting ECG: what the beats given change and what they must not.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "SyntheticEcg.h"
#include "TBufferedSignal.h"
#include "TRestingIntervals.h"

namespace {

constexpr int rate = 250;

// A synthetic ECG with a pacing spike of `spike` mV, one sample at 250 Hz in every lead,
// 80 ms before each R peak, 30 ms before the QRS.
struct PacedEcg {
  double millivolts(int channel, double t) const {
    const double since = t - (ecg.beatTime(0) - 0.08);
    const double phase = since - 0.8 * std::round(since / 0.8);
    return ecg.millivolts(channel, t) + (std::abs(phase) < 0.5 / rate ? spike : 0.0);
  }
  int channelCount() const { return ecg.channelCount(); }
  const SyntheticEcg& ecg;
  double spike;
};

// 20 s of a synthetic 13-lead ECG at `signalRate`, a beat every 0.8 s, paced with a spike
// of `spike` mV.
struct Recording {
  explicit Recording(int signalRate = rate, int leads = 13, double spike = 0.0)
      : ecg(leads, {.rr = 0.8, .firstBeat = 0.5}), signal(1024, 1024 * 32, leads, signalRate) {
    signal.setResolution(10);
    signal.setRange(-2.0, 2.0);
    appendSyntheticEcg(signal, PacedEcg{ecg, spike}, 20L * signalRate, signalRate, 256.0);
  }
  std::vector<double> beats() const {
    std::vector<double> times;
    for (long k = 0; ecg.beatTime(k) < 19.5; ++k) times.push_back(ecg.beatTime(k));
    return times;
  }
  SyntheticEcg ecg;
  TBufferedSignal<short> signal;
};

// A T wave or noise taken for a beat neither moves the intervals nor shortens the RR of QTc;
// a detection a little off its QRS is anchored on it.
TEST(RestingIntervals, DetectionsOffTheQrsLeaveTheIntervals) {
  Recording recording;
  const auto clean = TRestingIntervals::measure(recording.signal, recording.beats());
  ASSERT_TRUE(clean.pr && clean.qrs && clean.qt && clean.qtc);
  EXPECT_NEAR(*clean.qtc, *clean.qt / std::sqrt(0.8), 0.002);
  std::vector<double> withTWaves, shifted;
  for (double t : recording.beats()) {
    withTWaves.insert(withTWaves.end(), {t, t + 0.3});
    shifted.push_back(t + 0.03);
  }
  for (const auto& times : {withTWaves, shifted}) {
    const auto got = TRestingIntervals::measure(recording.signal, times);
    ASSERT_TRUE(got.pr && got.qrs && got.qt && got.qtc);
    EXPECT_NEAR(*got.pr, *clean.pr, 0.004);
    EXPECT_NEAR(*got.qrs, *clean.qrs, 0.004);
    EXPECT_NEAR(*got.qt, *clean.qt, 0.004);
    EXPECT_NEAR(*got.qtc, *clean.qtc, 0.004);
  }
}

// A pacing spike before each QRS is left out of it: annotators put the QRS onset after the
// spike, and its slopes would spread over the QRS on the wavelet scales.
TEST(RestingIntervals, PacingSpikeLeftOutOfTheQrs) {
  Recording clean, paced(rate, 13, 1.5);
  const auto without = TRestingIntervals::measure(clean.signal, clean.beats());
  const auto with = TRestingIntervals::measure(paced.signal, paced.beats());
  ASSERT_TRUE(without.qrs && without.qt && with.qrs && with.qt);
  EXPECT_NEAR(*with.qrs, *without.qrs, 0.004);
  EXPECT_NEAR(*with.qt, *without.qt, 0.004);
}

// The delineation's scales are those of 250 Hz, and it needs the twelve standard leads.
TEST(RestingIntervals, OtherRatesFewerLeadsOrNoBeatsGiveNone) {
  for (const auto& [signalRate, leads] : {std::pair{500, 13}, std::pair{rate, 2}}) {
    Recording recording(signalRate, leads);
    const auto got = TRestingIntervals::measure(recording.signal, recording.beats());
    EXPECT_FALSE(got.pr || got.qrs || got.qt || got.qtc) << signalRate << " Hz, " << leads << " leads";
  }
  Recording recording;
  EXPECT_FALSE(TRestingIntervals::measure(recording.signal, {}).qrs);
}

}  // namespace
