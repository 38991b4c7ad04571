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
  out.reserve(std::min(utf8.size(), maxChars * 2));
  size_t chars = 0;
  for (size_t i = 0; i < utf8.size() && chars < maxChars; ++chars) {
    const size_t length = sequenceLength(utf8, i);
    const bool inLatin1 = length == 1 || (length == 2 && static_cast<unsigned char>(utf8[i]) <= 0xC3);
    if (inLatin1)
      out.append(utf8.substr(i, length));
    else
      out += '?';
    i += length == 0 ? 1 : length;
  }
  return out;
}

}  // namespace latin1
