#pragma once
// Grid steps of the charts and of the report's trend views: a value split into a decimal
// mantissa and exponent, value steps of 2, 5 or 10 times a power of ten, the ladder of
// time steps in seconds, and number labels by a digit pattern.
#include <string>
#include <string_view>

// |x| = |mantissa| × 10^exponent with |mantissa| in [1, 10); the mantissa carries x's
// sign. 0 gives mantissa 0 and exponent 0.
struct MantissaExponent {
  double mantissa = 0.0;
  int exponent = 0;
};
MantissaExponent splitMantissaExponent(double x);

// The smallest of 2, 5 or 10 times a power of ten that is at least s (s > 0); the
// mantissa is compared after the split, so s = 2 gives 2 and s = 5 gives 5.
double roundUpToNiceStep(double s);

// The first of 1, 5, 10, 30, 60, 300, 600, 1800 seconds that is not below `seconds`,
// and 3600 above that.
double timeStepSeconds(double seconds);

// The value as a digit pattern shows it: '0' a digit always shown, '#' a digit shown
// when significant, '.' the decimal point (always '.'), ',' thousands grouping; other
// characters are copied. Rounds half away from zero; a value that rounds to zero has
// no sign.
std::string formatFloat(std::string_view pattern, double value);
