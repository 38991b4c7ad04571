/*
 * Convolves one block at a time. filterBlock lays the block and the context it needs from both
 * neighbours in one contiguous array of doubles, runs the kernel over it and converts the sums to
 * the output type; filterArray unpacks a window into that call.
 */
#include "TConvolutionFilter.h"

#include "ConvolutionKernel.h"
#include "FilterOutput.h"

template <typename In, typename Out>
TConvolutionFilter<In, Out>::TConvolutionFilter(const double* coefficients, int tapCount)
    : coefficients(coefficients, coefficients + tapCount) {}

template <typename In, typename Out>
void TConvolutionFilter<In, Out>::filterBlock(const In* current, Out* out, const In* previous, const In* next,
                                              int n) {
  const int taps = getTapCount();
  // The block's input with its context, from sample `first` to n - 1 + taps / 2.
  const int first = taps / 2 - (taps - 1);
  // With 5 taps and n = 100, first is -2 and x holds 104 samples, -2 to 101; sample -2 comes from
  // previous[98].
  std::vector<double> x(static_cast<std::size_t>(n) + taps - 1);
  for (std::size_t m = 0; m < x.size(); ++m) {
    const int k = first + static_cast<int>(m);
    if (k < 0)
      x[m] = previous ? previous[k + n] : 0.0;
    else if (k >= n)
      x[m] = next ? next[k - n] : 0.0;
    else
      x[m] = current[k];
  }
  std::vector<double> sums(n);
  convolution::run(coefficients.data(), taps, x.data(), n, sums.data());
  for (int i = 0; i < n; ++i) out[i] = toFilterOutput<Out>(sums[i]);
}

template <typename In, typename Out>
void TConvolutionFilter<In, Out>::filterArray(TFilterWindow<In>& window, Out* out) {
  if (window.current) {
    filterBlock(window.current, out, window.previous, window.next, window.size);
    return;
  }
  // A missing current block is filtered as zeros, because the neighbours' samples still reach into
  // its output.
  const std::vector<In> zeros(window.size);
  filterBlock(zeros.data(), out, window.previous, window.next, window.size);
}

template class TConvolutionFilter<short, short>;
template class TConvolutionFilter<short, double>;
