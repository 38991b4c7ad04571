/*
 * Checks a running peak-to-peak against one worked out from scratch. A single LeadAmplitude serves
 * all steps while random samples are appended, so whatever it keeps from one call meets the next
 * window; the reference keeps nothing between calls.
 */
#include "LeadAmplitude.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "TBufferedSignal.h"
#include "Vector.h"

namespace {

// The check read afresh: the window through the low-pass, whole.
double direct(TSignal& signal, int channel, int first, int length) {
  static const double half[24] = {
      -0.00416575, -0.00435634, -0.00486754, -0.00561775, -0.0064733, -0.00725617, -0.00775638, -0.00774813,
      -0.00700871, -0.00533848, -0.00258033, 0.00136292,  0.00651498, 0.01281743,  0.02012703,  0.02821945,
      0.03679935,  0.04551617,  0.05398476,  0.06180921,  0.06860835, 0.0740408,   0.07782786,  0.07977242};
  Vector taps(48);
  // Mirroring makes the 48 taps symmetric, so the filter delays by 23.5 samples; the shift of 24
  // below is that, rounded up.
  for (int i = 0; i < 24; ++i) taps[i] = taps[47 - i] = half[i];
  Vector window(length);
  signal.getSamples(channel, first, length, window.getData());
  const Vector smooth = vectorShift(vectorConvolve(window, taps), -24);
  const double* begin = smooth.getData();
  const double* end = begin + smooth.getSize();
  return *std::max_element(begin, end) - *std::min_element(begin, end);
}

TEST(LeadAmplitude, KeptOutputsReadAsTheWholeWindowDoes) {
  TBufferedSignal<short> signal(25, 2500, 1, 250);
  std::mt19937 random(7);
  std::uniform_int_distribution<int> value(-400, 400);
  LeadAmplitude amplitude;
  // Windows that overlap the last, jump ahead or back, start before the signal and run past
  // its end, as the signal grows.
  for (int step = 0; step < 240; ++step) {
    std::vector<short> samples(10);
    for (short& sample : samples) sample = static_cast<short>(value(random));
    const short* channels[] = {samples.data()};
    signal.appendChannels(channels, 10);
    const int end = signal.getSampleCount();
    // With 750-sample windows, end - 750 stops at the newest sample, end - 751 one earlier, and
    // end - 400 runs 350 past it.
    std::vector<int> firsts = {end - 900, end - 760, end - 751, end - 750, end - 400};
    // From the previous step's last window, at end - 410, this goes back 890 samples, so the two
    // share none.
    if (step % 10 == 9) firsts.insert(firsts.begin(), {end - 1300, -100});
    // Equality is exact: sums added in another order could differ by rounding and fail.
    for (const int first : firsts)
      ASSERT_EQ(amplitude.peakToPeak(signal, 0, first, 750), direct(signal, 0, first, 750))
          << step << " " << first;
  }
}

}  // namespace
