#include "LeadAmplitude.h"

#include <algorithm>
#include <array>

#include "ConvolutionKernel.h"
#include "TSignal.h"

namespace {

constexpr int taps = 48;
constexpr int centre = taps / 2;

// About 10 Hz at 250 Hz.
const std::array<double, taps>& lowPass() {
  static const std::array<double, taps> filter = [] {
    const double half[taps / 2] = {
        -0.00416575, -0.00435634, -0.00486754, -0.00561775, -0.0064733, -0.00725617, -0.00775638, -0.00774813,
        -0.00700871, -0.00533848, -0.00258033, 0.00136292,  0.00651498, 0.01281743,  0.02012703,  0.02821945,
        0.03679935,  0.04551617,  0.05398476,  0.06180921,  0.06860835, 0.0740408,   0.07782786,  0.07977242};
    std::array<double, taps> h{};
    for (int i = 0; i < taps / 2; ++i) h[i] = h[taps - 1 - i] = half[i];
    return h;
  }();
  return filter;
}

}  // namespace

void LeadAmplitude::extend(TSignal& signal, int channel, int first, int last) {
  if (kept.empty() || first < keptFrom || first > keptFrom + static_cast<int>(kept.size())) {
    kept.clear();
    keptFrom = first;
  }
  // A candidate may come a little before the last one: outputs are kept a filter's length back.
  while (keptFrom < first - taps && !kept.empty()) {
    kept.pop_front();
    ++keptFrom;
  }
  const int from = keptFrom + static_cast<int>(kept.size());
  const int to = std::min(last, signal.getSampleCount() - 1);  // an output waits for its last sample
  if (to < from) return;
  const int count = to - from + 1;
  samples.resize(static_cast<std::size_t>(count) + taps - 1);
  sums.resize(count);
  signal.getSamples(channel, from - (taps - 1), static_cast<int>(samples.size()), samples.data());
  convolution::run(lowPass().data(), taps, samples.data(), count, sums.data());
  kept.insert(kept.end(), sums.begin(), sums.end());
}

double LeadAmplitude::peakToPeak(TSignal& signal, int channel, int first, int length) {
  // Outputs k = centre .. length + taps - 2 of the window's full convolution, in order of the
  // taps as a plain loop sums them; those from taps - 1 to length - 1 see only the window.
  const int inside = taps - 1, outside = length;
  extend(signal, channel, first + inside, first + outside - 1);
  const int cached = std::min(outside, keptFrom + static_cast<int>(kept.size()) - first);
  // The ends' outputs see the window's first and last taps - 1 samples; the middle ones not
  // kept yet (the signal does not hold their last samples) see it all.
  samples.resize(length);
  if (cached < outside) {
    signal.getSamples(channel, first, length, samples.data());
  } else {
    signal.getSamples(channel, first, inside, samples.data());
    signal.getSamples(channel, first + length - inside, inside, samples.data() + length - inside);
  }
  const auto& h = lowPass();
  double lo = 0.0, hi = 0.0;  // the outputs past the window's end
  const auto take = [&](double v) {
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  };
  // Output k of the window's full convolution, over the taps that meet its samples.
  const auto output = [&](int k) {
    double sum = 0.0;
    for (int j = std::max(0, k - length + 1); j <= std::min(taps - 1, k); ++j) sum += samples[k - j] * h[j];
    return sum;
  };
  for (int k = centre; k < inside; ++k) take(output(k));
  for (int k = inside; k < cached; ++k) take(kept[k + first - keptFrom]);
  for (int k = std::max(cached, inside); k < length + taps - 1; ++k) take(output(k));
  return hi - lo;
}
