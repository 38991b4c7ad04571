#pragma once
// Writes a QTextDocument as RTF that RtfReader loads back unchanged: paragraphs, font
// names and sizes, bold, italic, underline, colours, tabs and line breaks. Every
// paragraph ends with \par, the last one included, as editors write it. The text is
// 7-bit ASCII: Windows-1252 characters as \'hh, all others as \uN with a "?" fallback,
// so that it survives any storage encoding. A control word is never followed by a raw
// line end, so a store that folds line ends into blanks does not change the text.
#include <string>

class QTextDocument;

class RtfWriter {
 public:
  static std::string write(const QTextDocument& document);
};
