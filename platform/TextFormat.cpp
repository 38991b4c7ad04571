/*
 * Converts numbers to and from text with to_chars and from_chars, which ignore the locale. The
 * readers drop leading blanks and one plus sign, then accept whatever number comes first and do
 * not report the rest.
 */
#include "TextFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace text {
namespace {

std::string_view skipBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  return s;
}

std::string nonFinite(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  return value < 0 ? "-inf" : "inf";
}

}  // namespace

std::string formatG(double value) {
  if (!std::isfinite(value)) return nonFinite(value);
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}

std::string formatFixed(double value, int decimals) {
  if (!std::isfinite(value)) return nonFinite(value);
  char buffer[400];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // to_chars writes no terminator, so the end comes from result.ptr. The largest double has 309
  // integer digits, which with sign and point leaves room for 89 decimals.
  return std::string(buffer, result.ptr);
}

std::string formatInt(long long value) {
  return std::to_string(value);
}

std::optional<double> parseDouble(std::string_view s) {
  s = skipBlanks(s);
  // from_chars does not accept a leading plus, so "+5" would otherwise give nullopt.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double value = 0;
  auto result = std::from_chars(s.data(), s.data() + s.size(), value);
  if (result.ec == std::errc::invalid_argument) return std::nullopt;
  // A number too large for a double, such as "1e999", counts as no number.
  if (result.ec == std::errc::result_out_of_range) return std::nullopt;
  return value;
}

std::optional<long long> parseInt(std::string_view s) {
  s = skipBlanks(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  long long value = 0;
  auto result = std::from_chars(s.data(), s.data() + s.size(), value);
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

// Replaces every comma, so grouped text does not survive: "1,234.5" becomes "1.234.5", which
// parseDouble reads as 1.234.
std::string withDecimalPoint(std::string_view text) {
  std::string point(text);
  std::replace(point.begin(), point.end(), ',', '.');
  return point;
}

std::optional<double> parseStoredDecimal(std::string_view text) {
  return parseDouble(withDecimalPoint(text));
}

}  // namespace text
