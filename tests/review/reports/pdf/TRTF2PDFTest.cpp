/*
 * Lays RTF out with TRTF2PDF on a one-page PDF and reads the file back through pdfprobe as text,
 * word boxes and font names. RichTextPage does all the writing in its constructor, so a test can
 * query it as soon as it exists. The page has 72 dots per inch, which makes a painter unit one
 * point and lets word boxes be compared with the layout box directly.
 */
#include "TRTF2PDF.h"

#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <string>

#include "PdfProbe.h"
#include "TempDir.h"
#include "TestApplication.h"

namespace {

constexpr double boxLeft = 72, boxTop = 100;

// One A4 page holding the RTF laid out in a box of the given width at (72, 100).
class RichTextPage {
 public:
  explicit RichTextPage(const std::string& rtf, double boxWidth = 300) {
    testApplication();
    QPdfWriter writer(pdfprobe::path(file));
    writer.setResolution(72);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    // Declared after the writer and so destroyed before it, which ends the painting first; the
    // file is complete when the constructor returns.
    QPainter painter(&writer);
    TRTF2PDF(rtf, painter, QRectF(boxLeft, boxTop, boxWidth, 200)).Execute();
  }

  // Runs of blanks and line ends collapse to one blank, so this text doesn't show where lines
  // break; use words() for that.
  QString text() const { return pdfprobe::text(file, false).simplified(); }
  std::vector<pdfprobe::Word> words() const { return pdfprobe::words(file); }

  // Must stay ahead of file, whose initialiser uses it.
  TempDir dir;
  std::filesystem::path file = dir / "rich.pdf";
};

// The baselines of the lines, from the word boxes (Liberation Sans descends 0.212 em).
std::vector<double> baselines(const std::vector<pdfprobe::Word>& words, double size) {
  std::vector<double> result;
  for (const auto& word : words) {
    // At 12 points the descent is 2.54, so a box ending at 114.54 has its baseline at 112.
    const double baseline = word.yMax - 0.212 * size;
    // A word within half a point of the last baseline belongs to the same line. This relies on the
    // words coming line by line.
    if (result.empty() || std::abs(result.back() - baseline) > 0.5) result.push_back(baseline);
  }
  return result;
}

// The final blank ends the \fs24 control word (12 points), so a body can be appended directly.
constexpr const char* conclusionHeader =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}{\\f1\\fswiss Arial;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;}{\\*\\generator Riched20 5.50;}\\viewkind4\\uc1\\pard\\f0\\fs24 ";

TEST(TRTF2PDF, WritesOnlyTheBodyWithItsFirstBaselineTwelvePointsBelowTheBoxTop) {
  const RichTextPage page(std::string(conclusionHeader) + "Prueba ergom\\'e9trica negativa.\\par\n}");
  EXPECT_EQ(page.text(), QString::fromUtf8("Prueba ergométrica negativa."));
  const auto words = page.words();
  ASSERT_EQ(words.size(), 3u);
  EXPECT_NEAR(words[0].xMin, boxLeft, 0.5);
  EXPECT_NEAR(baselines(words, 12).front(), boxTop + 12, 0.5);
}

TEST(TRTF2PDF, TextComesOutCompleteWhereTheBodyHasIt) {
  const struct {
    const char* name;
    std::string rtf;
    const char* text;
  } cases[] = {
      {"word in its own group", "{\\rtf1 Hallazgo {\\b grave} y {\\i leve}.\\par}", "Hallazgo grave y leve."},
      {"nested groups", "{\\rtf1 {uno {dos {tres}} cuatro}\\par}", "uno dos tres cuatro"},
      {"line break inside a paragraph", "{\\rtf1 uno\\line dos\\par}", "uno dos"},
      {"no final par", "{\\rtf1 Primero\\par Segundo sin fin}", "Primero Segundo sin fin"},
      {"truncated file", "{\\rtf1 Texto cortado {\\b en neg", "Texto cortado en neg"},
      {"accents and escapes", "{\\rtf1 Depresi\\'f3n {\\u241?}and\\'fa \\{x\\}\\\\\\par}",
       "Depresión ñandú {x}\\"},
      {"ignorable destinations and tables",
       "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red1\\green2\\blue3;}{\\*\\generator Gen;}"
       "{\\info{\\title T}}Cuerpo\\par}",
       "Cuerpo"},
      {"plain text", "Texto plano\r\nen\tdos l\xc3\xadneas", "Texto plano en dos líneas"},
      {"malformed hex escape", "{\\rtf1 a\\'zb\\'4\\par}", "azb"},
  };
  for (const auto& c : cases) EXPECT_EQ(RichTextPage(c.rtf).text(), QString::fromUtf8(c.text)) << c.name;
}

TEST(TRTF2PDF, ChoosesTheArialFaceFromBoldAndItalic) {
  // Closing the "ambas" group already restores the plain face, so \b0 changes nothing for "fin".
  const RichTextPage page("{\\rtf1 normal {\\b negrita} {\\i cursiva} {\\b\\i ambas}\\b0 fin\\par}");
  EXPECT_EQ(pdfprobe::fonts(page.file), QStringList({"LiberationSans", "LiberationSans-Bold",
                                                     "LiberationSans-Italic", "LiberationSans-BoldItalic"}));
}

TEST(TRTF2PDF, AdvancesByTheFontSizeAndAnEmptyParagraphLeavesALine) {
  // \fs20 is 10 points, yet the first baseline stays 12 below the top. The empty paragraph has no
  // word to measure and shows as a step of 20 instead of 10.
  const RichTextPage page("{\\rtf1\\fs20 uno\\par dos\\par\\par tres\\par}");
  const auto lines = baselines(page.words(), 10);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_NEAR(lines[0], boxTop + 12, 0.5);
  EXPECT_NEAR(lines[1] - lines[0], 10, 0.2);
  EXPECT_NEAR(lines[2] - lines[1], 20, 0.2);
}

TEST(TRTF2PDF, TabIsEightBlanks) {
  const RichTextPage page("{\\rtf1 a\\tab b\\par}");
  const auto words = page.words();
  ASSERT_EQ(words.size(), 2u);
  // The blank is 569 of 2048 units per em, 3.33 points at the default size of 12, so the tab spans
  // about 26.7.
  const double blank = 12 * 569.0 / 2048;  // Liberation Sans
  EXPECT_NEAR(words[1].xMin - words[0].xMax, 8 * blank, 0.5);
}

// Every line fits the box, the lines follow each other by the leading, and the words read
// back in their order.
void expectBrokenWithin(const RichTextPage& page, double boxWidth, const QString& text) {
  const auto words = page.words();
  QStringList read;
  for (const auto& word : words) {
    EXPECT_LE(word.xMax, boxLeft + boxWidth + 0.5) << word.text.toStdString();
    read << word.text;
  }
  const auto lines = baselines(words, 12);
  for (std::size_t i = 1; i < lines.size(); ++i) EXPECT_NEAR(lines[i] - lines[i - 1], 12, 0.2);
  // Blanks are left out on both sides because a word split over lines reads back as several words.
  EXPECT_EQ(read.join("").remove(' '), QString(text).remove(' '));
}

TEST(TRTF2PDF, BreaksParagraphsIntoLinesOfTheBoxWidth) {
  const QString words =
      "El paciente realiza la prueba sin incidencias y alcanza el noventa por ciento de "
      "la frecuencia cardiaca maxima teorica con {\\b buena} tolerancia";
  const RichTextPage page("{\\rtf1 " + words.toStdString() + "\\par}", 150);
  const auto lines = baselines(page.words(), 12);
  EXPECT_GE(lines.size(), 5u);
  expectBrokenWithin(page, 150, QString(words).remove("{\\b ").remove('}'));
  // Lines break between words.
  EXPECT_EQ(page.text(), QString(words).remove("{\\b ").remove('}'));
}

TEST(TRTF2PDF, BreaksAWordWiderThanTheBoxOnEveryLineWithAtLeastOneCharacter) {
  // A box that the 2,000-character word fills in about fifty lines, and boxes narrower
  // than one character, where each line takes one.
  const struct {
    std::size_t length;
    double width;
  } cases[] = {{2000, 450}, {40, 1}, {40, 0}};
  for (const auto& c : cases) {
    const std::string word(c.length, 'W');
    // At 12 points a line, 45 lines need 540 points, so the text is expected to run on past the
    // box height of 200.
    const RichTextPage page("{\\rtf1 " + word + "\\par}", c.width);
    const auto words = page.words();
    QString read;
    for (const auto& w : words) read += w.text;
    EXPECT_EQ(read.toStdString(), word) << c.width;
    // In the narrow boxes one character is already wider than the box, so the width can't be
    // checked, only the count: 40 lines of one letter.
    if (c.width > 1) {
      expectBrokenWithin(page, c.width, read);
      EXPECT_GE(words.size(), 45u);
    } else {
      EXPECT_EQ(words.size(), word.size());
    }
  }
}

TEST(TRTF2PDF, GroupsNestedBeyondTheLimitAreSkippedAndTheRestIsWritten) {
  // The skipping has to match the closing braces, or the bold group after the deep one would be
  // lost too.
  const std::string deep =
      "{\\rtf1 antes " + std::string(500, '{') + "hondo" + std::string(500, '}') + " {\\b despues}\\par}";
  EXPECT_EQ(RichTextPage(deep).text(), "antes despues");
}

}  // namespace
