/*
 * Holds the FIR taps of the four wavelet scales in a table built on the first call and handed out
 * by reference.
 */
#include "TWaveletTransform.h"

#include <array>

namespace {

std::vector<double> scaled(std::vector<double> taps, double divisor) {
  for (double& tap : taps) tap /= divisor;
  return taps;
}

}  // namespace

const std::vector<double>& TWaveletTransform::scaleFilter(int i) {
  // The taps are antisymmetric and sum to 0, so a constant input gives 0; at() throws
  // std::out_of_range outside 0..3.
  static const std::array<std::vector<double>, scaleCount> filters = {
      std::vector<double>{-2, 2},
      scaled({-1, -3, -2, 2, 3, 1}, 4),
      scaled({-1, -3, -6, -10, -11, -9, -4, 4, 9, 11, 10, 6, 3, 1}, 32),
      scaled({-1, -3, -6, -10, -15, -21, -28, -36, -41, -43, -42, -38, -31, -21, -8,
              8,  21, 31, 38,  42,  43,  41,  36,  28,  21,  15,  10,  6,   3,   1},
             256),
  };
  return filters.at(i);
}
