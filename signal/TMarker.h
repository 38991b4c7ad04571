#pragma once
// Window of QRS markers (+1, -1 or 0) of one lead over the samples from 10 s before
// to 10 s after its base offset; reads outside give 0, writes outside are ignored.
#include <vector>

class TMarker {
 public:
  explicit TMarker(int count) : count(count), values(2 * static_cast<std::size_t>(count), 0) {}

  int get(int sample) const {
    const long index = static_cast<long>(sample) + count - offset;
    return index >= 0 && index < static_cast<long>(values.size()) ? values[index] : 0;
  }
  void set(int sample, int value) {
    const long index = static_cast<long>(sample) + count - offset;
    if (index >= 0 && index < static_cast<long>(values.size()))
      values[index] = static_cast<signed char>(value);
  }
  // The first sample s with after < s < before that holds a marker; `before` when none.
  int next(int after, int before) const;
  // Moves the window n samples on, clearing the n entries freed at its end.
  void shift(int n);
  int getOffset() const { return offset; }

 private:
  int count;  // half the window, 10 s of samples
  std::vector<signed char> values;
  int offset = 0;
};
