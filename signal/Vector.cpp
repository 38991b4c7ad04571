/*
 * Builds and combines fixed-size sample vectors, each operation returning a new one. Sizes pass
 * through checkedSize() in the sizing constructors, so a result cannot be created empty.
 * Convolution sends its fully overlapped middle part to the shared kernel and sums the ends
 * itself.
 */
#include "Vector.h"

#include <algorithm>

#include "ConvolutionKernel.h"
#include "ErgoError.h"

namespace {

int checkedSize(int size) {
  if (size <= 0) throw ErgoError("size > 0");
  return size;
}

}  // namespace

Vector::Vector() : data(10, 0.0) {}

Vector::Vector(int size) : data(checkedSize(size), 0.0) {}

// checkedSize() runs before the range is built, so a bad size throws before values is read.
Vector::Vector(int size, const double* values) : data(values, values + checkedSize(size)) {}

Vector vectorAdd(const Vector& a, const Vector& b) {
  if (a.getSize() != b.getSize()) throw ErgoError("v1.size == v2.size");
  Vector r(a.getSize());
  for (int i = 0; i < a.getSize(); ++i) r[i] = a[i] + b[i];
  return r;
}

Vector vectorScale(double x, const Vector& v) {
  Vector r(v.getSize());
  for (int i = 0; i < v.getSize(); ++i) r[i] = x * v[i];
  return r;
}

Vector vectorConvolve(const Vector& a, const Vector& b) {
  const int na = a.getSize(), nb = b.getSize();
  Vector r(na + nb - 1);
  auto edge = [&](int i) {
    double sum = 0.0;
    for (int j = std::max(0, i - na + 1); j < nb && j <= i; ++j) sum += a[i - j] * b[j];
    r[i] = sum;
  };
  // With na = 5 and nb = 3, outputs 2..4 go to the kernel and 0, 1, 5 and 6 to edge(). When a is
  // the shorter one, no output sees all of b, so edge() computes them all.
  if (na < nb) {
    for (int i = 0; i < r.getSize(); ++i) edge(i);
    return r;
  }
  // Outputs nb - 1 .. na - 1 see every element of b.
  convolution::run(b.getData(), nb, a.getData(), na - nb + 1, r.getData() + nb - 1);
  for (int i = 0; i < nb - 1; ++i) edge(i);
  for (int i = na; i < r.getSize(); ++i) edge(i);
  return r;
}

Vector vectorUpsample(const Vector& v) {
  Vector r(2 * v.getSize() - 1);
  for (int i = 0; i < v.getSize(); ++i) r[2 * i] = v[i];
  return r;
}

Vector vectorDownsample(const Vector& v) {
  Vector r((v.getSize() + 1) / 2);
  for (int i = 0; i < r.getSize(); ++i) r[i] = v[2 * i];
  return r;
}

Vector vectorShift(const Vector& v, int k) {
  Vector r(v.getSize());
  // The two bounds cover both directions: k = 2 leaves the first two elements 0, k = -1 the last
  // one.
  for (int i = std::max(0, k); i < v.getSize() && i - k < v.getSize(); ++i) r[i] = v[i - k];
  return r;
}
