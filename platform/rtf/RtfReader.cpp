/*
 * Fills a text document from RTF or plain text. For RTF, the parser drives a builder that inserts
 * each event at a cursor; other text is decoded and set whole. The builder delays each new block
 * until more content arrives, which is what keeps a final \par from adding an empty paragraph.
 */
#include "RtfReader.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>

#include "Cp1252.h"
#include "RtfParser.h"

namespace {

QTextCharFormat charFormat(const RtfCharFormat& format) {
  QTextCharFormat result;
  if (!format.family.isEmpty()) result.setFontFamilies(QStringList{format.family});
  result.setFontPointSize(format.halfPoints / 2.0);
  result.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
  result.setFontItalic(format.italic);
  result.setFontUnderline(format.underline);
  if (format.color.isValid()) result.setForeground(format.color);
  return result;
}

class DocumentBuilder final : public RtfHandler {
 public:
  explicit DocumentBuilder(QTextDocument& document) : cursor_(&document) {}

  void text(const QString& run, const RtfCharFormat& format) override {
    openParagraph();
    cursor_.insertText(run, charFormat(format));
  }
  void tab(const RtfCharFormat& format) override {
    openParagraph();
    cursor_.insertText(QStringLiteral("\t"), charFormat(format));
  }
  // The paragraph mark's format is the block's own: an empty paragraph keeps its size.
  // The next paragraph opens only when something follows, so a \par that ends the
  // document closes the last paragraph.
  void paragraphEnd(const RtfCharFormat& format) override {
    // Two \par in a row come through here twice: the second opens the block that the first left
    // due, so the empty paragraph between them is kept.
    openParagraph();
    mark_ = charFormat(format);
    cursor_.setBlockCharFormat(mark_);
    ended_ = true;
  }

  QTextCursor& cursor() { return cursor_; }

 private:
  void openParagraph() {
    if (!ended_) return;
    // Starts from a fresh block format, so nothing carries over from the paragraph before.
    cursor_.insertBlock(QTextBlockFormat(), mark_);
    ended_ = false;
  }

  QTextCursor cursor_;
  bool ended_ = false;
  QTextCharFormat mark_;
};

}  // namespace

bool RtfReader::read(std::string_view rtf, QTextDocument& document) {
  const bool undo = document.isUndoRedoEnabled();
  // Switched off before clear(), so neither the clearing nor the load is recorded; the caller's
  // setting returns at the end.
  document.setUndoRedoEnabled(false);
  document.clear();
  const bool isRtf = RtfParser::isRtf(rtf);
  if (isRtf) {
    DocumentBuilder builder(document);
    // Groups the insertions into one edit, so the document handles the change once, at
    // endEditBlock.
    builder.cursor().beginEditBlock();
    RtfParser(rtf, builder).parse();
    builder.cursor().endEditBlock();
  } else {
    QString text = cp1252::decode(rtf);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    document.setPlainText(text);
  }
  document.setUndoRedoEnabled(undo);
  return isRtf;
}
