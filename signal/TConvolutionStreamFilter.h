#pragma once
// FIR stream filter: output sample i = sum over j of h[j] x input(i + L/2 - j),
// summed in double in order of j, produced once input sample i + L/2 has arrived
// and appended together with the others of the same call. Input samples before the
// start or outside the input's kept window read as 0. 16-bit outputs saturate to
// -32768..32767.
#include <vector>

#include "TStreamFilter.h"

template <typename In, typename Out>
class TConvolutionStreamFilter : public TStreamFilter {
 public:
  TConvolutionStreamFilter(const double* coefficients, int tapCount);

  void process() override;

  int getTapCount() const { return static_cast<int>(coefficients.size()); }

 private:
  std::vector<double> coefficients;
  std::vector<std::vector<double>> windows;  // per channel: the last taps - 1 input samples
  std::vector<double> sums;
  std::vector<Out> outputs;  // per channel, the new output samples
};

extern template class TConvolutionStreamFilter<short, short>;
extern template class TConvolutionStreamFilter<short, double>;
