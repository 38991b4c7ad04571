#include "ColorCode.h"

#include <charconv>

QColor colorFromCode(long code) {
  return QColor(code & 0xFF, (code >> 8) & 0xFF, (code >> 16) & 0xFF);
}

long codeFromColor(const QColor& color) {
  return color.red() | (color.green() << 8) | (static_cast<long>(color.blue()) << 16);
}

bool parseColorCode(const std::string& text, QColor& color) {
  long code = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, code);
  if (ec != std::errc() || ptr != end || text.empty()) return false;
  color = colorFromCode(code);
  return true;
}
