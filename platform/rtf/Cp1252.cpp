/*
 * Maps between bytes and Unicode for the RTF reader and writer. Decoding tries UTF-8 at each
 * position and falls back to one Windows-1252 byte, so it consumes at least one byte and cannot
 * fail. Encoding covers single characters of the code page and leaves the others to the caller.
 */
#include "Cp1252.h"

#include <array>

namespace cp1252 {

namespace {

// 0x80..0x9F; the rest of the code page is Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The length of the well-formed UTF-8 sequence at pos (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0.
std::size_t utf8Length(std::string_view bytes, std::size_t pos, char32_t& ch) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[pos + i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  char32_t min = 0;
  // 0xC0 and 0xC1 could only start overlong forms, and leads above 0xF4 only values past U+10FFFF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, ch = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, ch = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, ch = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() - pos < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    ch = (ch << 6) | (byte(i) & 0x3F);
  }
  // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below the minimum 0x800,
  // and ED A0 80 to the surrogate 0xD800.
  if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

char16_t toUnicode(std::uint8_t byte) {
  if (byte >= 0x80 && byte <= 0x9F) return kHighControls[byte - 0x80];
  return byte;
}

std::optional<std::uint8_t> fromUnicode(char16_t ch) {
  // 0x80 to 0x9F is left to the table: U+0081 is found there, U+0080 is not and gives nullopt.
  if (ch < 0x80 || (ch >= 0xA0 && ch <= 0xFF)) return static_cast<std::uint8_t>(ch);
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == ch) return static_cast<std::uint8_t>(0x80 + i);
  return std::nullopt;
}

std::size_t decodeAt(std::string_view bytes, std::size_t pos, char32_t& ch) {
  // C3 A9 is read as one é; a lone E9 before a space fails as UTF-8 and becomes é through the code
  // page. A failed try may have changed ch, which the fallback overwrites.
  if (const std::size_t length = utf8Length(bytes, pos, ch)) return length;
  ch = toUnicode(static_cast<std::uint8_t>(bytes[pos]));
  return 1;
}

void appendCodePoint(QString& text, char32_t ch) {
  if (QChar::requiresSurrogates(ch)) {
    text.append(QChar(QChar::highSurrogate(ch)));
    text.append(QChar(QChar::lowSurrogate(ch)));
  } else {
    text.append(QChar(static_cast<char16_t>(ch)));
  }
}

QString decode(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (std::size_t pos = 0; pos < bytes.size();) {
    char32_t ch = 0;
    pos += decodeAt(bytes, pos, ch);
    appendCodePoint(text, ch);
  }
  return text;
}

}  // namespace cp1252
