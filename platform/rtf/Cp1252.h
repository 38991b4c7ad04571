#pragma once
// Internal header: the Windows-1252 code page of RTF's \'hh escapes, and the reading of
// bytes that may be UTF-8 or Windows-1252.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include <QString>

namespace cp1252 {

// The character of a byte; the five bytes the code page leaves undefined map to the
// control character of the same value, as Windows does.
char16_t toUnicode(std::uint8_t byte);
// The byte of a character, or nullopt when the code page has none.
std::optional<std::uint8_t> fromUnicode(char16_t ch);

// The character at pos and the number of bytes it takes: a well-formed UTF-8 sequence
// gives its code point, any other byte its Windows-1252 character. pos < bytes.size().
std::size_t decodeAt(std::string_view bytes, std::size_t pos, char32_t& ch);
// Appends a code point as one or two UTF-16 units.
void appendCodePoint(QString& text, char32_t ch);
// The whole text, character by character as decodeAt reads it.
QString decode(std::string_view bytes);

}  // namespace cp1252
