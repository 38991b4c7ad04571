/*
 * Checks interpolateChannel against a signal sampled from a known cubic, which a four-point cubic
 * interpolation must reproduce between samples too. The fixture stores the samples, and run calls
 * the function on a buffer prefilled with a marker, so outputs left alone can be told from written
 * ones.
 */
#include "interpolateChannel.h"

#include <gtest/gtest.h>

#include <vector>

#include "TBufferedSignal.h"

namespace {

// Lies far below the cubic's lowest sample, about -2112, so no expected result equals it.
constexpr double sentinel = -12345.0;

// A cubic with integer values at whole sample indices.
double cubic(double x) {
  return x * x * x - 40 * x * x + 300 * x;
}

class InterpolateChannel : public ::testing::Test {
 protected:
  InterpolateChannel() : signal(64, 1024, 1, 250) {
    std::vector<short> samples;
    // The values must fit a short: the last, cubic(45), is 23625.
    for (int i = 0; i < 46; ++i) samples.push_back(static_cast<short>(cubic(i)));
    const short* channels[] = {samples.data()};
    signal.appendChannels(channels, static_cast<int>(samples.size()));
  }

  std::vector<double> run(int first, int count, int firstOutput, int outputCount, int size) {
    std::vector<double> out(size, sentinel);
    interpolateChannel(signal.getChannel(0), first, count, firstOutput, outputCount, out.data());
    return out;
  }

  TBufferedSignal<short> signal;
};

TEST_F(InterpolateChannel, ReproducesACubicAtEveryOutput) {
  const struct {
    int first, count, firstOutput, outputCount;
  } cases[] = {{5, 10, 0, 10}, {5, 10, 0, 37}, {5, 10, 3, 25}, {2, 7, 0, 16}, {20, 3, 1, 1000}};
  for (const auto& c : cases) {
    // Two spare outputs at the end reveal writing past the requested range.
    const std::vector<double> out =
        run(c.first, c.count, c.firstOutput, c.outputCount, c.firstOutput + c.outputCount + 2);
    for (int i = 0; i < static_cast<int>(out.size()); ++i) {
      if (i < c.firstOutput || i >= c.firstOutput + c.outputCount) {
        EXPECT_EQ(out[i], sentinel) << "output " << i << " of case " << c.first << "/" << c.count;
        continue;
      }
      // Output i lies i x count / outputCount samples after the first: with 7 samples on 16
      // outputs, output 1 is at 0.4375.
      const double t = static_cast<double>(i - c.firstOutput) * c.count / c.outputCount;
      EXPECT_NEAR(out[i], cubic(c.first + t), 1e-6)
          << "output " << i << " of case " << c.first << "/" << c.count;
    }
  }
}

TEST_F(InterpolateChannel, WritesNothingWithoutSamplesOrWithFewerOutputsThanSamples) {
  // No samples, no outputs, and 9 outputs for 10 samples: each must leave the buffer untouched.
  const struct { int count, outputCount; } cases[] = {{0, 10}, {10, 0}, {10, 9}};
  for (const auto& c : cases)
    for (double v : run(5, c.count, 0, c.outputCount, 12))
      EXPECT_EQ(v, sentinel) << c.count << "/" << c.outputCount;
}

TEST_F(InterpolateChannel, SamplesTheSignalDoesNotHoldReadAsZero) {
  TBufferedSignal<short> flat(64, 1024, 1, 250);
  const std::vector<short> samples(4, 100);
  const short* channels[] = {samples.data()};
  flat.appendChannels(channels, 4);
  std::vector<double> out(4, sentinel);
  // Output 1 lies halfway between samples 0 and 1; the cubic also passes through sample -1.
  interpolateChannel(flat.getChannel(0), 0, 2, 0, 4, out.data());
  EXPECT_DOUBLE_EQ(out[0], 100);
  // Halfway, the four weights are -1/16, 9/16, 9/16 and -1/16. Sample -1 reads as 0 and drops out,
  // leaving 106.25 instead of 100.
  EXPECT_DOUBLE_EQ(out[1], 0.5625 * 100 + 0.5625 * 100 - 0.0625 * 100);
  EXPECT_DOUBLE_EQ(out[2], 100);
}

}  // namespace
