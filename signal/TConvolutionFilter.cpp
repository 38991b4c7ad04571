#include "TConvolutionFilter.h"

#include "FilterOutput.h"

template <typename In, typename Out>
TConvolutionFilter<In, Out>::TConvolutionFilter(const double* coefficients, int tapCount)
    : coefficients(coefficients, coefficients + tapCount) {}

template <typename In, typename Out>
void TConvolutionFilter<In, Out>::filterBlock(const In* current, Out* out, const In* previous, const In* next,
                                              int n) {
  const int taps = getTapCount();
  const int half = taps / 2;
  auto x = [&](int k) -> double {
    if (k < 0) return previous ? previous[k + n] : 0.0;
    if (k >= n) return next ? next[k - n] : 0.0;
    return current[k];
  };
  for (int i = 0; i < n; ++i) {
    double s = 0.0;
    for (int j = 0; j < taps; ++j) s += coefficients[j] * x(i + half - j);
    out[i] = toFilterOutput<Out>(s);
  }
}

template <typename In, typename Out>
void TConvolutionFilter<In, Out>::filterArray(TFilterWindow<In>& window, Out* out) {
  if (window.current) {
    filterBlock(window.current, out, window.previous, window.next, window.size);
    return;
  }
  const std::vector<In> zeros(window.size);
  filterBlock(zeros.data(), out, window.previous, window.next, window.size);
}

template class TConvolutionFilter<short, short>;
template class TConvolutionFilter<short, double>;
