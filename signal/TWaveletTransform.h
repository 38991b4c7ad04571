#pragma once
// Dyadic wavelet transform of an ECG without decimation (a trous), quadratic-spline
// wavelet (Mallat & Zhong 1992; as used for ECG delineation by Martinez et al. 2004):
// scales 2^1 to 2^4 as signals aligned with the source. A rising ECG gives negative
// values, so an upright R wave shows as a negative then a positive extremum with the
// zero crossing at its peak.
#include <vector>

class TSignal;

class TWaveletTransform {
 public:
  static constexpr int scaleCount = 4;

  virtual ~TWaveletTransform() = default;
  // Scale 2^(i + 1), or null outside 0..3.
  virtual TSignal* getScale(int i) = 0;
  virtual int getOffset() { return 0; }

  // Equivalent FIR filter of scale 2^(i + 1) (2, 6, 14 and 30 taps), i in 0..3.
  static const std::vector<double>& scaleFilter(int i);
};
