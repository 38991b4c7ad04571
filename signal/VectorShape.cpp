/*
 * Reduces vectors to single figures and adjusts them for comparing beat shapes. Functions
 * returning a Vector work on a copy; the two in-place ones change their target.
 */
#include "VectorShape.h"

#include <algorithm>
#include <cmath>

double vectorMean(const Vector& v) {
  double sum = 0.0;
  for (int i = 0; i < v.getSize(); ++i) sum += v[i];
  // A Vector is never empty, so this cannot divide by zero.
  return sum / v.getSize();
}

Vector vectorSubtract(const Vector& v, double x) {
  Vector r(v);
  for (int i = 0; i < r.getSize(); ++i) r[i] -= x;
  return r;
}

double vectorSumOfSquares(const Vector& v) {
  double sum = 0.0;
  for (int i = 0; i < v.getSize(); ++i) sum += v[i] * v[i];
  return sum;
}

Vector vectorNormalize(const Vector& v) {
  const double norm = std::sqrt(vectorSumOfSquares(v));
  // The threshold keeps a nearly flat vector from being blown up by a huge factor.
  return norm >= 1e-6 ? vectorScale(1.0 / norm, v) : v;
}

Vector vectorReverse(const Vector& v) {
  Vector r(v);
  std::reverse(r.getData(), r.getData() + r.getSize());
  return r;
}

double vectorMaximum(const Vector& v) {
  return *std::max_element(v.getData(), v.getData() + v.getSize());
}

// v must be at least as long as target, since its elements are read without a bounds check.
void vectorAddTo(Vector& target, const Vector& v) {
  for (int i = 0; i < target.getSize(); ++i) target[i] += v[i];
}

void vectorSubtractFrom(Vector& target, const Vector& v) {
  for (int i = 0; i < target.getSize(); ++i) target[i] -= v[i];
}

double vectorBestCorrelation(const Vector& a, const Vector& b) {
  // Reversing a turns convolution into correlation. With both inputs at unit norm the result
  // cannot exceed 1, apart from rounding.
  return vectorMaximum(vectorConvolve(vectorReverse(a), b));
}
