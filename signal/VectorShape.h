#pragma once
// Vector operations on beat windows and templates: mean removal, unit-norm scaling,
// reversal, maximum and in-place sums.
#include "Vector.h"

double vectorMean(const Vector& v);
// r[i] = v[i] - x.
Vector vectorSubtract(const Vector& v, double x);
double vectorSumOfSquares(const Vector& v);
// v times 1 / its norm when the norm is at least 1e-6; otherwise v unchanged.
Vector vectorNormalize(const Vector& v);
Vector vectorReverse(const Vector& v);
// The largest element (the first of equal ones).
double vectorMaximum(const Vector& v);
// target[i] += v[i] / target[i] -= v[i], over the target's length.
void vectorAddTo(Vector& target, const Vector& v);
void vectorSubtractFrom(Vector& target, const Vector& v);
// The largest cross-correlation of a and b over all shifts: the maximum element of the
// full convolution of a reversed with b.
double vectorBestCorrelation(const Vector& a, const Vector& b);
