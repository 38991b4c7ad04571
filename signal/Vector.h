#pragma once
// Value type of sample windows, templates and filter kernels, with the element-wise
// and convolution operations of the processing chain. Sizes are always above 0: a
// violated size check throws ErgoError with the failed condition as its text.
#include <vector>

class Vector {
 public:
  Vector();  // 10 zeros
  explicit Vector(int size);
  Vector(int size, const double* values);

  int getSize() const { return static_cast<int>(data.size()); }
  double& operator[](int i) { return data[i]; }
  double operator[](int i) const { return data[i]; }
  double* getData() { return data.data(); }
  const double* getData() const { return data.data(); }

 private:
  std::vector<double> data;
};

// r[i] = a[i] + b[i]; the sizes must match.
Vector vectorAdd(const Vector& a, const Vector& b);
// r[i] = x * v[i].
Vector vectorScale(double x, const Vector& v);
// Full convolution: size a + b - 1, each element summed in order of b's index.
Vector vectorConvolve(const Vector& a, const Vector& b);
// Zeros between the elements: size 2n - 1.
Vector vectorUpsample(const Vector& v);
// Every second element from the first: size (n + 1) / 2.
Vector vectorDownsample(const Vector& v);
// r[i] = v[i - k], 0.0 where that is outside v (k > 0 moves elements later).
Vector vectorShift(const Vector& v, int k);
