#pragma once
// The middle value of a set of samples, and its quartiles.
#include <algorithm>
#include <cstddef>
#include <vector>

// The median, of an even count the upper of the middle two.
template <typename T>
T upperMedian(std::vector<T> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The median, of an even count the mean of the middle two.
template <typename T>
T median(std::vector<T> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  if (values.size() % 2) return *middle;
  return (*middle + *std::max_element(values.begin(), middle)) / 2;
}

// The value `q` quarters up the values in order (size * q / 4 of them below it): the lower
// quartile for 1, the upper median for 2, the upper quartile for 3.
template <typename T>
T quartile(std::vector<T> values, std::size_t q) {
  const auto at = values.begin() + static_cast<std::ptrdiff_t>(values.size() * q / 4);
  std::nth_element(values.begin(), at, values.end());
  return *at;
}
