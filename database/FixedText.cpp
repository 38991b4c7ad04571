/*
 * Replaces what ISO-8859-1 lacks while the text stays UTF-8. The limit counts characters, not
 * bytes: fit copies runs of ASCII whole and asks sequenceLength about the rest.
 */
#include "FixedText.h"

#include <algorithm>

namespace latin1 {

namespace {

// Length of the UTF-8 sequence at text[i] when it is well formed, 0 otherwise.
size_t sequenceLength(std::string_view text, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return length;
}

}  // namespace

std::string fit(std::string_view utf8, size_t maxChars) {
  std::string out;
  out.reserve(std::min(utf8.size(), maxChars));
  size_t chars = 0;
  size_t i = 0;
  while (i < utf8.size() && chars < maxChars) {
    size_t ascii = i;
    while (ascii < utf8.size() && ascii - i < maxChars - chars &&
           static_cast<unsigned char>(utf8[ascii]) < 0x80)
      ++ascii;
    if (ascii > i) {
      out.append(utf8.substr(i, ascii - i));
      chars += ascii - i;
      i = ascii;
      continue;
    }
    const size_t length = sequenceLength(utf8, i);
    // Lead bytes C2 and C3 cover U+0080 to U+00FF, so C3 A9 (é) is kept, while E2 82 AC (€)
    // becomes one '?'.
    if (length == 2 && static_cast<unsigned char>(utf8[i]) <= 0xC3)
      out.append(utf8.substr(i, 2));
    else
      out += '?';
    // After a malformed byte the walk moves on by one only, as the next byte may start a good
    // character.
    i += length == 0 ? 1 : length;
    ++chars;
  }
  return out;
}

}  // namespace latin1
