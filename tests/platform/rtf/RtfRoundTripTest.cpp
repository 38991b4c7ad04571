/*
 * Writes documents with RtfWriter, reads them back with RtfReader and expects the same runs, text
 * and number of paragraphs. writeConclusion builds the sample with all the styles for two of the
 * tests; both give the second document the same default font before reading, as many runs take
 * family and size from it. The other tests cover the edges: empty paragraphs at the end and a
 * document with nothing in it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <QTextCursor>
#include <QTextDocument>

#include "DocumentRuns.h"
#include "RtfReader.h"
#include "RtfWriter.h"
#include "TestGuiApplication.h"

namespace {

// Sets the weight and nothing else, so family and size come from the document's default font.
// writeConclusion starts each of its styles from this format.
QTextCharFormat plain() {
  QTextCharFormat format;
  format.setFontWeight(QFont::Normal);
  return format;
}

// A conclusion as the editor leaves it: every style the toolbar and the font dialog set,
// Spanish text, a tab, a line break, an empty paragraph in a larger size, text outside
// the code page and RTF's own special characters.
void writeConclusion(QTextDocument& document) {
  document.setDefaultFont(QFont(QStringLiteral("Liberation Sans"), 12));
  QTextCursor cursor(&document);
  QTextCharFormat bold = plain();
  bold.setFontWeight(QFont::Bold);
  QTextCharFormat italic = plain();
  italic.setFontItalic(true);
  QTextCharFormat underline = plain();
  underline.setFontUnderline(true);
  QTextCharFormat red = plain();
  red.setForeground(QColor(200, 16, 32));
  QTextCharFormat large = plain();
  large.setFontPointSize(16);
  QTextCharFormat serif = plain();
  serif.setFontFamilies({QStringLiteral("Liberation Serif")});
  serif.setFontPointSize(10.5);

  // Each piece is inserted with its own format; without one the cursor would carry on with the
  // style of the piece before.
  cursor.insertText(QStringLiteral("Prueba "), plain());
  cursor.insertText(QStringLiteral("negrita"), bold);
  cursor.insertText(QStringLiteral(" "), plain());
  cursor.insertText(QStringLiteral("cursiva"), italic);
  cursor.insertText(QStringLiteral(" "), plain());
  cursor.insertText(QStringLiteral("subrayado"), underline);
  cursor.insertText(QStringLiteral("\t"), plain());
  cursor.insertText(QStringLiteral("rojo"), red);
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("áéíóúñ¿¡ ÁÉÍÓÚÑ"), large);
  // The line separator breaks the line inside the paragraph, so this text stays in the same block
  // as the accented letters.
  cursor.insertText(QString(QChar::LineSeparator) + QStringLiteral("Times"), serif);
  // This block, number 2 counting from zero, gets no text; the 16 points live only in its block
  // character format. The next insertBlock goes back to the plain format for the last paragraph.
  cursor.insertBlock(QTextBlockFormat(), large);
  cursor.insertBlock(QTextBlockFormat(), plain());
  cursor.insertText(QStringLiteral("{llaves} y \\barra; € ≤ 𝄞"), plain());
}

TEST(RtfRoundTrip, KeepsTextAndStylesThroughRtf) {
  testGuiApplication();
  QTextDocument original;
  writeConclusion(original);

  const std::string rtf = RtfWriter::write(original);
  // Where char is signed, bytes from 0x80 up are negative, so c > 0 rejects them together with
  // NUL: the whole output must be 7-bit ASCII.
  EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return c > 0 && c < 0x7F; })) << rtf;
  // These are the Windows-1252 codes of áéíóúñ¿¡, expected one right after the other.
  EXPECT_NE(rtf.find("\\'e1\\'e9\\'ed\\'f3\\'fa\\'f1\\'bf\\'a1"), std::string::npos) << rtf;
  EXPECT_NE(rtf.find("\\tab "), std::string::npos) << rtf;
  // Sizes are written in half points, so 16 points become 32.
  EXPECT_NE(rtf.find("\\fs32 "), std::string::npos) << rtf;

  QTextDocument reread;
  reread.setDefaultFont(original.defaultFont());
  EXPECT_TRUE(RtfReader::read(rtf, reread));
  EXPECT_EQ(documentRuns(reread), documentRuns(original));
  EXPECT_EQ(reread.toPlainText(), original.toPlainText());
  // The empty paragraph keeps its size.
  EXPECT_EQ(reread.findBlockByNumber(2).charFormat().fontPointSize(), 16);
  // Writing the reread document must give the very same bytes, so repeated loading and saving
  // doesn't change the stored text.
  EXPECT_EQ(RtfWriter::write(reread), rtf);
}

TEST(RtfRoundTrip, SurvivesAStoreThatFoldsLineEndsIntoBlanks) {
  testGuiApplication();
  QTextDocument original;
  writeConclusion(original);
  std::string rtf = RtfWriter::write(original);
  // Without a line end in the output the replacement below would do nothing and the test would
  // prove nothing.
  ASSERT_NE(rtf.find('\n'), std::string::npos);
  std::replace(rtf.begin(), rtf.end(), '\n', ' ');

  QTextDocument reread;
  reread.setDefaultFont(original.defaultFont());
  RtfReader::read(rtf, reread);
  EXPECT_EQ(documentRuns(reread), documentRuns(original));
}

// The reader takes a \par before the closing brace as the end of the last paragraph, so an empty
// paragraph at the end is easily lost. "uno\n" has two blocks and "uno\n\ndos\n\n" has five, and
// each count must come back.
TEST(RtfRoundTrip, KeepsTheNumberOfParagraphs) {
  testGuiApplication();
  for (const QString& text :
       {QStringLiteral("uno"), QStringLiteral("uno\n"), QStringLiteral("uno\n\ndos\n\n")}) {
    QTextDocument original;
    original.setPlainText(text);
    QTextDocument reread;
    RtfReader::read(RtfWriter::write(original), reread);
    EXPECT_EQ(reread.blockCount(), original.blockCount()) << text.toStdString();
    EXPECT_EQ(reread.toPlainText(), text);
  }
}

// Reading replaces what the document held, even when the RTF has no text, and leaves no undo step
// that could bring the previous text back.
TEST(RtfRoundTrip, EmptyDocumentStaysEmpty) {
  testGuiApplication();
  QTextDocument original;
  QTextDocument reread;
  reread.setPlainText(QStringLiteral("previous text"));
  RtfReader::read(RtfWriter::write(original), reread);
  EXPECT_TRUE(reread.isEmpty());
  EXPECT_FALSE(reread.isUndoAvailable());
}

}  // namespace
