#pragma once
// A text field of fixed width in the stored records. It holds at most Width - 1
// characters of ISO-8859-1 text (the width counts the terminator of the stored form).
// Text is kept as UTF-8; a character outside ISO-8859-1 becomes '?', a byte that is
// not UTF-8 becomes '?', and longer text is cut on a character boundary.
#include <cstddef>
#include <string>
#include <string_view>

namespace latin1 {
// The text with every character outside ISO-8859-1 replaced by '?', cut to at most
// maxChars characters.
std::string fit(std::string_view utf8, size_t maxChars);
}  // namespace latin1

template <size_t Width>
class FixedText {
 public:
  static constexpr size_t width = Width;

  FixedText() = default;
  FixedText(std::string_view text) : text_(latin1::fit(text, Width - 1)) {}
  FixedText(const char* text) : FixedText(std::string_view(text)) {}
  FixedText(const std::string& text) : FixedText(std::string_view(text)) {}

  const std::string& str() const { return text_; }
  const char* c_str() const { return text_.c_str(); }
  bool empty() const { return text_.empty(); }
  operator const std::string&() const { return text_; }

  friend bool operator==(const FixedText&, const FixedText&) = default;

 private:
  std::string text_;
};
