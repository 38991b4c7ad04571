#pragma once
// Internal. Small helpers of the drivers; the texts are independent of the process locale.
#include <initializer_list>
#include <string>
#include <string_view>

// Converts km/h to mph.
inline constexpr double mphPerKmh = 0.621371192237334;

// Equal without regard to ASCII case.
bool sameText(std::string_view a, std::string_view b);

// The value as printf "%04d" writes it, first limited to what four characters can hold
// (-999 to 9999).
std::string fourDigits(int value);

// The value cut toward zero, limited to the int range; NaN gives 0.
int truncated(double value);

// The pattern with each "%s" replaced by the next argument.
std::string substitute(std::string_view pattern, std::initializer_list<std::string_view> arguments);
