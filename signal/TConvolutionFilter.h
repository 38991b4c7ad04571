#pragma once
// FIR block filter: output i = sum over j of h[j] x input(i + L/2 - j), summed in
// double in order of j, with the block's neighbours as context and zeros where they
// are missing. 16-bit outputs saturate to -32768..32767. Requires L/2 < block size.
#include <vector>

#include "TFilter.h"

template <typename In, typename Out>
class TConvolutionFilter : public TFilter<In, Out> {
 public:
  TConvolutionFilter(const double* coefficients, int tapCount);

  void filterBlock(const In* current, Out* out, const In* previous, const In* next, int n) override;
  void filterArray(TFilterWindow<In>& window, Out* out) override;

  int getTapCount() const { return static_cast<int>(coefficients.size()); }

 private:
  std::vector<double> coefficients;
};

extern template class TConvolutionFilter<short, short>;
extern template class TConvolutionFilter<short, double>;
