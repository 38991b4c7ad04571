#include "SortedColumns.h"

#include <algorithm>

void SortedColumns::clear() {
  count = 0;
}

void SortedColumns::insert(const std::vector<double>& beat) {
  if (count == capacity) {
    const int larger = std::max(16, 2 * capacity);
    std::vector<double> moved(static_cast<std::size_t>(columns) * larger);
    for (int c = 0; c < columns; ++c) std::copy(column(c), column(c) + count, moved.data() + c * larger);
    values = std::move(moved);
    capacity = larger;
  }
  for (int c = 0; c < columns; ++c) {
    double* x = column(c);
    const double v = beat[c];
    int at = 0;
    for (int k = 0; k < count; ++k) at += x[k] <= v;
    std::copy_backward(x + at, x + count, x + count + 1);
    x[at] = v;
  }
  ++count;
}

void SortedColumns::erase(const std::vector<double>& beat) {
  for (int c = 0; c < columns; ++c) {
    double* x = column(c);
    const double v = beat[c];
    int at = 0;
    for (int k = 0; k < count; ++k) at += x[k] < v;
    std::copy(x + at + 1, x + count, x + at);
  }
  --count;
}

double SortedColumns::median(int c) const {
  const double* x = column(c);
  return count % 2 ? x[count / 2] : (x[count / 2 - 1] + x[count / 2]) / 2;
}

double SortedColumns::trimmedMean(int c, int trim) const {
  const double* x = column(c);
  double sum = 0.0;
  for (int k = trim; k < count - trim; ++k) sum += x[k];
  return sum / (count - 2 * trim);
}
