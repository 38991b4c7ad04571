#pragma once
// Loads RTF into a QTextDocument: paragraphs, fonts, sizes, bold, italic, underline,
// colours and tabs as RtfParser reads them. Editors end every paragraph with \par, the
// last one included: a \par that ends the document adds no empty paragraph.
#include <string_view>

class QTextDocument;

class RtfReader {
 public:
  // Replaces the document's contents; the load is not an undoable edit. Text that is
  // not RTF is loaded as plain text, one paragraph a line. False in that case.
  static bool read(std::string_view rtf, QTextDocument& document);
};
