#include "Vector.h"

#include <algorithm>

#include "ErgoError.h"

namespace {

int checkedSize(int size) {
  if (size <= 0) throw ErgoError("size > 0");
  return size;
}

}  // namespace

Vector::Vector() : data(10, 0.0) {}

Vector::Vector(int size) : data(checkedSize(size), 0.0) {}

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
  // Every r[i] is summed in order of j; the outputs are accumulated side by side.
  Vector r(a.getSize() + b.getSize() - 1);
  for (int j = 0; j < b.getSize(); ++j) {
    const double bj = b[j];
    double* rj = r.getData() + j;
    for (int i = 0; i < a.getSize(); ++i) rj[i] += a[i] * bj;
  }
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
  for (int i = std::max(0, k); i < v.getSize() && i - k < v.getSize(); ++i) r[i] = v[i - k];
  return r;
}
