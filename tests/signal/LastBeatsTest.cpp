#include "LastBeats.h"

#include <gtest/gtest.h>

#include <vector>

#include "SyntheticEcg.h"
#include "TBufferedSignal.h"

namespace {

constexpr int rate = 250;

// A recording that ends `gap` s after its last beat, a beat every 0.8 s before it: every beat
// after `after` is found, the last one included, however long before the end it lies.
TEST(LastBeats, EveryBeatUpToTheLastSampleIsFound) {
  for (double gap : {0.4, 1.0, 2.0, 3.0, 3.5, 5.0}) {
    SCOPED_TRACE(gap);
    std::vector<SyntheticEcg::Beat> beats;
    for (double t = 0.5; t < 30; t += 0.8) beats.push_back({t, 1.0});
    const double last = beats.back().time;
    const SyntheticEcg ecg(3, beats);
    TBufferedSignal<short> signal(1024, 1024 * 64, 3, rate);
    signal.setResolution(10);
    signal.setRange(-2.0, 2.0);
    const long frames = static_cast<long>((last + gap) * rate);
    appendSyntheticEcg(signal, ecg, frames, rate, 256.0);

    const double after = last - 4.6;
    std::vector<double> found;
    for (const TBeat& beat : detectLastBeats(signal, after, signal.getSampleCount()))
      found.push_back(beat.getMeasure(0, TBeat::fiducialTime));
    std::vector<double> expected;
    for (const auto& beat : beats)
      if (beat.time > after + 0.2) expected.push_back(beat.time);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) EXPECT_NEAR(found[i], expected[i], 0.05) << i;
  }
}

// A recording that ends on a steep wave (the electrodes moved, or a wave cut), its top 16 ms
// before the last sample: mirrored beyond the end, it makes a peak as narrow as a QRS, which
// is no beat.
TEST(LastBeats, TheWaveARecordingEndsOnIsNoBeat) {
  struct EndingOnAWave {
    const SyntheticEcg& ecg;
    double end, length, height;
    // A wave peaking 16 ms before the end.
    double millivolts(int c, double t) const {
      const double top = end - 0.016, rise = top - length;
      const double wave = t <= rise ? 0.0 : t <= top ? (t - rise) / length : 1.0 - (t - top) / length;
      return ecg.millivolts(c, t) + wave * height;
    }
    int channelCount() const { return ecg.channelCount(); }
  };
  std::vector<SyntheticEcg::Beat> beats;
  for (double t = 0.5; t < 30; t += 0.8) beats.push_back({t, 1.0});
  const SyntheticEcg ecg(3, beats);
  const double end = beats.back().time + 0.55;
  for (const auto& [length, height] : {std::pair{0.03, 1.0}, {0.04, -1.5}, {0.06, 2.0}}) {
    SCOPED_TRACE(length);
    TBufferedSignal<short> signal(1024, 1024 * 64, 3, rate);
    signal.setResolution(10);
    signal.setRange(-2.0, 2.0);
    appendSyntheticEcg(signal, EndingOnAWave{ecg, end, length, height}, static_cast<long>(end * rate), rate,
                       256.0);
    std::vector<double> found;
    for (const TBeat& beat : detectLastBeats(signal, end - 4.6, signal.getSampleCount()))
      found.push_back(beat.getMeasure(0, TBeat::fiducialTime));
    ASSERT_FALSE(found.empty());
    EXPECT_NEAR(found.back(), beats.back().time, 0.05);
  }
}

}  // namespace
