/*
 * Computes round axis steps and formats number labels. The value steps rest on splitting a number
 * into mantissa and exponent, while the time steps come from a fixed ladder. formatFloat rounds
 * once, to a whole number scaled by the pattern's decimals, and then only cuts and pads that digit
 * string.
 */
#include "NumberSteps.h"

#include <cmath>
#include <cstdio>

// Zero enters neither loop. 0.03 is multiplied twice, giving mantissa 3 and exponent -2.
MantissaExponent splitMantissaExponent(double x) {
  MantissaExponent result{std::fabs(x), 0};
  if (result.mantissa >= 10) {
    while (result.mantissa >= 10) {
      ++result.exponent;
      result.mantissa *= 0.1;
    }
  } else if (result.mantissa < 1 && result.mantissa > 0) {
    while (result.mantissa < 1) {
      --result.exponent;
      result.mantissa *= 10;
    }
  }
  if (x < 0) result.mantissa = -result.mantissa;
  return result;
}

double roundUpToNiceStep(double s) {
  const MantissaExponent split = splitMantissaExponent(s);
  // For s = 30 the mantissa 3 becomes 5 and the step 50; for 70 it becomes 10 and the step 100.
  const double m = split.mantissa <= 2 ? 2 : split.mantissa <= 5 ? 5 : 10;
  return m * std::pow(10.0, split.exponent);
}

double timeStepSeconds(double seconds) {
  for (const double step : {1.0, 5.0, 10.0, 30.0, 60.0, 300.0, 600.0, 1800.0})
    if (step >= seconds) return step;
  return 3600.0;
}

std::string formatFloat(std::string_view pattern, double value) {
  const size_t point = pattern.find('.');
  const std::string_view integerPart = pattern.substr(0, point);
  const std::string_view fractionPart =
      point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
  int minDecimals = 0;
  int maxDecimals = 0;
  for (const char c : fractionPart) {
    // A '0' also makes the places before it compulsory: ".#0" always shows two decimals, ".0#" one
    // or two.
    if (c == '0')
      minDecimals = ++maxDecimals;
    else if (c == '#')
      ++maxDecimals;
  }
  int minIntegerDigits = 0;
  bool grouping = false;
  for (const char c : integerPart) {
    if (c == '0')
      ++minIntegerDigits;
    else if (c == ',')
      grouping = true;
  }

  const double scale = std::pow(10.0, maxDecimals);
  // Rounding before the split lets a carry reach the integer part: 9.96 with "0.0" becomes 100,
  // cut into "10" and "0".
  const double rounded = std::round(std::fabs(value) * scale);
  char buffer[400];
  std::snprintf(buffer, sizeof buffer, "%.0f", rounded);
  std::string digits = buffer;
  // Guarantees a digit before the point: 0.05 with two decimals gives "5", padded to "005".
  if (static_cast<int>(digits.size()) <= maxDecimals) digits.insert(0, maxDecimals + 1 - digits.size(), '0');
  std::string integer = digits.substr(0, digits.size() - maxDecimals);
  std::string fraction = digits.substr(digits.size() - maxDecimals);
  while (static_cast<int>(fraction.size()) > minDecimals && fraction.back() == '0') fraction.pop_back();
  while (integer.size() > 1 && integer.front() == '0') integer.erase(0, 1);
  // "#.0" shows 0.5 as ".5", but a zero with no fraction left keeps its digit.
  if (integer == "0" && minIntegerDigits == 0 && !fraction.empty()) integer.clear();
  if (static_cast<int>(integer.size()) < minIntegerDigits)
    integer.insert(0, minIntegerDigits - integer.size(), '0');
  if (grouping) {
    std::string grouped;
    for (size_t i = 0; i < integer.size(); ++i) {
      if (i > 0 && (integer.size() - i) % 3 == 0) grouped += ',';
      grouped += integer[i];
    }
    integer = grouped;
  }

  // Literal characters of the pattern keep their places before and after the number.
  std::string prefix, suffix;
  for (const char c : integerPart)
    if (c != '0' && c != '#' && c != ',') prefix += c;
  for (const char c : fractionPart)
    if (c != '0' && c != '#') suffix += c;

  std::string text = prefix;
  if (value < 0 && rounded != 0) text += '-';
  text += integer;
  if (!fraction.empty()) text += '.' + fraction;
  return text + suffix;
}
