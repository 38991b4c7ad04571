#pragma once
// Internal to the convolution code: sums[b] = sum over j of h[j] x x[b + taps - 1 - j]
// for b in 0 .. count - 1, each summed in order of j exactly as a plain loop would, with
// eight outputs accumulated side by side in registers to keep the adders busy.

namespace convolution {

inline void eightAt(const double* h, int taps, const double* x, double* sums) {
  double a0 = 0.0, a1 = 0.0, a2 = 0.0, a3 = 0.0, a4 = 0.0, a5 = 0.0, a6 = 0.0, a7 = 0.0;
  for (int j = 0; j < taps; ++j) {
    const double hj = h[j];
    const double* p = x + taps - 1 - j;
    a0 += hj * p[0];
    a1 += hj * p[1];
    a2 += hj * p[2];
    a3 += hj * p[3];
    a4 += hj * p[4];
    a5 += hj * p[5];
    a6 += hj * p[6];
    a7 += hj * p[7];
  }
  sums[0] = a0, sums[1] = a1, sums[2] = a2, sums[3] = a3;
  sums[4] = a4, sums[5] = a5, sums[6] = a6, sums[7] = a7;
}

inline void run(const double* h, int taps, const double* x, int count, double* sums) {
  int b = 0;
  for (; b + 8 <= count; b += 8) eightAt(h, taps, x + b, sums + b);
  for (; b < count; ++b) {
    double s = 0.0;
    for (int j = 0; j < taps; ++j) s += h[j] * x[b + taps - 1 - j];
    sums[b] = s;
  }
}

}  // namespace convolution
