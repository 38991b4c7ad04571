/*
 * Checks the four wavelet scale filters and the two ways of applying them. The taps are first
 * rebuilt from their defining convolutions; then a transform over a stored signal is read scale by
 * scale for constant and step inputs. Last, the same taps run through the stream filter into a
 * ring must reproduce the transform's values exactly, so stored and live signals give the same
 * scales.
 */
#include "TECGWaveletTransform.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "TBufferedSignal.h"
#include "TConvolutionStreamFilter.h"
#include "Vector.h"

namespace {

// Appends one sample per call, so the signal is built as a live source would fill it; the
// transform keeps using it through the pointer, so the caller must hold the result.
std::unique_ptr<TBufferedSignal<short>> source(const std::vector<short>& x) {
  auto signal = std::make_unique<TBufferedSignal<short>>(64, 64 * 64, 1, 250);
  for (short v : x) signal->appendData(&v, sizeof v);
  return signal;
}

TEST(WaveletTransform, ScaleFiltersFollowTheQuadraticSplineRule) {
  // q1 = G, qk = H(z) H(z^2) ... G(z^(2^(k-1))).
  const double h[] = {0.125, 0.375, 0.375, 0.125}, g[] = {-2, 2};
  // A single 1 leaves whatever it is convolved with unchanged, so the first filter comes out as
  // the highpass alone.
  Vector lowpass(4, h), highpass(2, g), product(1);
  product[0] = 1.0;
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const Vector expected = vectorConvolve(product, highpass);
    const std::vector<double>& taps = TWaveletTransform::scaleFilter(k);
    ASSERT_EQ(static_cast<int>(taps.size()), expected.getSize());
    double sum = 0.0;
    for (int j = 0; j < expected.getSize(); ++j) {
      EXPECT_EQ(taps[j], expected[j]) << j;
      // Opposite taps cancel, which is why the sum below is exactly zero and a constant input
      // gives no output.
      EXPECT_EQ(taps[j], -taps[taps.size() - 1 - j]);
      sum += taps[j];
    }
    EXPECT_EQ(sum, 0.0);
    // The lowpass must enter the product before it is upsampled for the next scale. The filter
    // lengths then run 2, 6, 14, 30.
    product = vectorConvolve(product, lowpass);
    lowpass = vectorUpsample(lowpass);
    highpass = vectorUpsample(highpass);
  }
  EXPECT_EQ(TWaveletTransform::scaleFilter(3).size(), 30u);
  // Three lowpasses in eighths and a highpass of 2 give multiples of 1/256, which doubles hold
  // exactly, so equality is a fair check.
  EXPECT_EQ(TWaveletTransform::scaleFilter(3)[9], -43.0 / 256);
}

TEST(WaveletTransform, ScalesAreSignalsLikeTheSource) {
  auto signal = source(std::vector<short>(64 * 4, 100));
  TECGWaveletTransform<short> transform(signal.get());
  EXPECT_EQ(transform.getScale(-1), nullptr);
  EXPECT_EQ(transform.getScale(4), nullptr);
  EXPECT_EQ(transform.getOffset(), 0);
  std::set<TSignal*> scales;
  for (int k = 0; k < 4; ++k) {
    TSignal* scale = transform.getScale(k);
    ASSERT_NE(scale, nullptr);
    scales.insert(scale);
    EXPECT_EQ(scale->getSampleCount(), signal->getSampleCount());
    EXPECT_EQ(scale->getSampleRate(), 250);
    // The 20 samples at each end are left out, because there the longest filter, with 30 taps, can
    // reach past the signal.
    for (int i = 20; i < 64 * 4 - 20; ++i) ASSERT_EQ(scale->getSample(0, i), 0) << k << " " << i;
  }
  EXPECT_EQ(scales.size(), 4u);
}

TEST(WaveletTransform, StepGivesNegativeValuesWhereTheSignalRises) {
  std::vector<short> step(64 * 3, 0);
  for (std::size_t i = 100; i < step.size(); ++i) step[i] = 1;
  auto signal = source(step);
  TECGWaveletTransform<short> transform(signal.get());
  std::vector<double> s1(step.size()), s2(step.size());
  transform.getScale(0)->getSamples(0, 0, static_cast<int>(step.size()), s1.data());
  transform.getScale(1)->getSamples(0, 0, static_cast<int>(step.size()), s2.data());
  // The first filter gives 2 * x[i] - 2 * x[i+1], so the rise from sample 99 to 100 shows as -2 at
  // 99.
  for (int i = 10; i < 64 * 3 - 20; ++i) EXPECT_EQ(s1[i], i == 99 ? -2.0 : 0.0) << i;
  for (int i = 97; i <= 100; ++i) EXPECT_LT(s2[i], 0.0) << i;
  EXPECT_EQ(s2[95], 0.0);
  EXPECT_EQ(s2[103], 0.0);
}

TEST(WaveletTransform, StreamedScalesEqualTheStoredOnes) {
  std::vector<short> x(64 * 8);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] = static_cast<short>((i * 7919) % 613) - 300;
  auto signal = source(x);
  TECGWaveletTransform<short> transform(signal.get());
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const auto& taps = TWaveletTransform::scaleFilter(k);
    TConvolutionStreamFilter<short, double> filter(taps.data(), static_cast<int>(taps.size()));
    TBufferedSignal<double> ring(64, 64 * 16, 1, 250);
    filter.setInput(signal.get());
    filter.setOutput(&ring);
    // The ring stays empty until this call; its sample count then sets how many values are
    // compared.
    filter.process();
    std::vector<double> stored(ring.getSampleCount()), streamed(ring.getSampleCount());
    transform.getScale(k)->getSamples(0, 0, ring.getSampleCount(), stored.data());
    ring.getSamples(0, 0, ring.getSampleCount(), streamed.data());
    EXPECT_EQ(streamed, stored);
  }
}

}  // namespace
