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

}  // namespace
