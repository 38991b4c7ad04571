/*
 * Formats and compares short texts and narrows numbers, by plain arithmetic and without shared
 * state.
 */
#include "DriverHelpers.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

char lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool sameText(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return lower(x) == lower(y); });
}

std::string fourDigits(int value) {
  value = std::clamp(value, -999, 9999);
  std::string digits = std::to_string(value < 0 ? -value : value);
  const std::size_t width = value < 0 ? 3 : 4;
  // For -7 the width is 3, so "7" becomes "007" and the sign makes it "-007".
  digits.insert(0, width - std::min(width, digits.size()), '0');
  return value < 0 ? "-" + digits : digits;
}

int truncated(double value) {
  if (std::isnan(value)) return 0;
  // Converting a double outside the int range is undefined, so the limit comes before the cast.
  // NaN would pass through the clamp, hence the earlier test.
  return static_cast<int>(std::clamp(std::trunc(value), double(INT_MIN), double(INT_MAX)));
}

std::string substitute(std::string_view pattern, std::initializer_list<std::string_view> arguments) {
  std::string text;
  auto next = arguments.begin();
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    // Once the arguments run out, a further "%s" is copied as it stands. Inserted text is not
    // scanned again.
    if (pattern.compare(i, 2, "%s") == 0 && next != arguments.end()) {
      text += *next++;
      ++i;
    } else {
      text += pattern[i];
    }
  }
  return text;
}
