#pragma once
// Wavelet transform of a stored signal: each scale is a generated signal over the
// source through the scale's FIR filter, computed block by block on demand. The
// source is not owned and must outlive the transform.
#include <array>
#include <memory>

#include "TConvolutionFilter.h"
#include "TGeneratedSignal.h"
#include "TWaveletTransform.h"

template <typename T>
class TECGWaveletTransform : public TWaveletTransform {
 public:
  explicit TECGWaveletTransform(TSignal* source);

  TSignal* getScale(int i) override;

 private:
  struct Scale {
    std::unique_ptr<TConvolutionFilter<T, double>> filter;
    std::unique_ptr<TGeneratedSignal<T, double>> signal;  // destroyed before its filter
  };
  std::array<Scale, scaleCount> scales;
};

extern template class TECGWaveletTransform<short>;
