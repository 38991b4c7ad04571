/*
 * Keeps a sorted array per column, finding positions by counting comparisons and shifting the
 * values between. erase merely queues a beat; a following insert swaps it out through replace,
 * leaving count as it is, and settle removes whatever is still queued. size() already leaves
 * queued beats out, but median and trimmedMean would still read them, so settle must come first.
 */
#include "SortedColumns.h"

#include <algorithm>

void SortedColumns::clear() {
  count = 0;
  leaving.clear();
}

void SortedColumns::insert(const std::vector<double>& beat) {
  if (!leaving.empty()) {
    replace(leaving.back(), beat);
    leaving.pop_back();
    return;
  }
  if (count == capacity) {
    const int larger = std::max(16, 2 * capacity);
    std::vector<double> moved(static_cast<std::size_t>(columns) * larger);
    // column() still works with the old capacity here, so values and capacity change after the
    // copy.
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
  leaving.push_back(beat);
}

void SortedColumns::settle() {
  for (const std::vector<double>& beat : leaving) remove(beat);
  leaving.clear();
}

void SortedColumns::remove(const std::vector<double>& beat) {
  for (int c = 0; c < columns; ++c) {
    double* x = column(c);
    const double v = beat[c];
    int at = 0;
    // Finds the first value equal to v; were v not in the column, another value would be lost
    // instead.
    for (int k = 0; k < count; ++k) at += x[k] < v;
    std::copy(x + at + 1, x + count, x + at);
  }
  --count;
}

void SortedColumns::replace(const std::vector<double>& outgoing, const std::vector<double>& incoming) {
  for (int c = 0; c < columns; ++c) {
    double* x = column(c);
    const double out = outgoing[c], in = incoming[c];
    int below = 0, notAbove = 0;  // values below the leaving one, and not above the joining one
    for (int k = 0; k < count; ++k) {
      below += x[k] < out;
      notAbove += x[k] <= in;
    }
    // With 1 3 5 7, out 3 and in 6, below is 1 and notAbove 3: the 5 moves down and 6 lands at
    // index 2, giving 1 5 6 7.
    if (in >= out) {
      std::copy(x + below + 1, x + notAbove, x + below);
      x[notAbove - 1] = in;
    } else {
      std::copy_backward(x + notAbove, x + below, x + below + 1);
      x[notAbove] = in;
    }
  }
}

// Needs at least one value: with none, the even branch would read before the column.
double SortedColumns::median(int c) const {
  const double* x = column(c);
  return count % 2 ? x[count / 2] : (x[count / 2 - 1] + x[count / 2]) / 2;
}

double SortedColumns::trimmedMean(int c, int trim) const {
  const double* x = column(c);
  double sum = 0.0;
  // count must exceed 2 * trim, or no values remain to average.
  for (int k = trim; k < count - trim; ++k) sum += x[k];
  return sum / (count - 2 * trim);
}
