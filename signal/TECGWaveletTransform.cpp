/*
 * Pairs one filter with one generated signal per scale at construction; filtering waits until a
 * scale's signal is read.
 */
#include "TECGWaveletTransform.h"

template <typename T>
TECGWaveletTransform<T>::TECGWaveletTransform(TSignal* source) {
  for (int k = 0; k < scaleCount; ++k) {
    const std::vector<double>& taps = scaleFilter(k);
    scales[k].filter =
        std::make_unique<TConvolutionFilter<T, double>>(taps.data(), static_cast<int>(taps.size()));
    scales[k].signal = std::make_unique<TGeneratedSignal<T, double>>(source, scales[k].filter.get());
  }
}

template <typename T>
TSignal* TECGWaveletTransform<T>::getScale(int i) {
  // An index outside 0 to scaleCount - 1 gives null, so callers must check.
  return i >= 0 && i < scaleCount ? scales[i].signal.get() : nullptr;
}

template class TECGWaveletTransform<short>;
