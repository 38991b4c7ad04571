/*
 * Checks which text and styles RtfReader::read puts into a QTextDocument, and how it tells RTF
 * from plain text. Most cases are rows of small RTF strings that pass through plainText, which
 * drops the styles and the reader's return value, so they judge the text alone. The tests on
 * styles compare documentRuns instead: one list per paragraph, with one string per run of equal
 * style. Each path calls testGuiApplication before it makes a document.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <QTextDocument>

#include "DocumentRuns.h"
#include "RtfReader.h"
#include "TestGuiApplication.h"

namespace {

using Paragraphs = std::vector<std::vector<std::string>>;

// A fixture that can't be opened gives an empty string, because both iterators are then at the
// end; the caller has to check for that. Binary mode hands the reader the bytes unchanged, line
// ends included.
std::string readFixture(const char* name) {
  std::ifstream in(std::string(ONDRELIX_SOURCE_DIR) + "/tests/platform/rtf/data/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Ignores what read returns, so inputs that break off midway can still be compared by the text
// they gave.
QString plainText(const std::string& rtf) {
  testGuiApplication();
  QTextDocument document;
  RtfReader::read(rtf, document);
  // Raw text keeps no-break spaces; paragraphs as lines.
  return document.toRawText().replace(QChar::ParagraphSeparator, u'\n');
}

TEST(RtfReader, ReadsAnotherEditorsFileWithItsTextAndStyles) {
  testGuiApplication();
  const std::string rtf = readFixture("other-editor.rtf");
  // Stops here when the fixture wasn't found; otherwise the differences below would look like
  // errors of the reader.
  ASSERT_FALSE(rtf.empty());
  QTextDocument document;
  EXPECT_TRUE(RtfReader::read(rtf, document));
  // A run is its text, a bar, letters for its styles, the point size, the family and a colour if
  // it has one: "negativa|u 11 Liberation Sans #ff0000" is underlined and red. A change of style
  // starts a new run, while a tab stays inside its run.
  const Paragraphs expected = {
      {"Prueba de esfuerzo |11 Liberation Sans", "suficiente|b 11 Liberation Sans",
       ", sin cambios del ST.|11 Liberation Sans"},
      {"Conclusión:|i 11 Liberation Sans", " |11 Liberation Sans", "negativa|u 11 Liberation Sans #ff0000",
       " para isquemia\t(Bruce)|11 Liberation Sans"},
      {"Ergometría clínica|14 DejaVu Serif #0000ff"},
      {"enlace|u 11 Liberation Sans"},
  };
  EXPECT_EQ(documentRuns(document), expected);
}

// The RTF is a std::string because some rows build it from repeated characters. The name becomes
// part of the test's name, so it must be unique within its group and hold only letters, digits and
// underscores.
struct TextCase {
  const char* name;
  std::string rtf;
  const char* text;
};

class RtfText : public testing::TestWithParam<TextCase> {};

// toStdString gives UTF-8, so the expected literals must be UTF-8 too.
TEST_P(RtfText, ReadsAsPlainText) {
  EXPECT_EQ(plainText(GetParam().rtf).toStdString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Escapes, RtfText,
    testing::Values(TextCase{"HexEscapesAreWindows1252", "{\\rtf1 \\'e1\\'c1\\'80\\'93x\\'94}", "áÁ€“x”"},
                    TextCase{"MalformedHexEscapeGivesNothing", "{\\rtf1 a\\'4 b\\'zz}", "a bzz"},
                    TextCase{"UnicodeWithDefaultFallbackOfOne", "{\\rtf1 \\u8364?\\u-3937?}", "€\uf09f"},
                    TextCase{"UnicodeFallbackCountsHexEscapes", "{\\rtf1\\uc2 \\u8804\\'3c\\'3dx}", "≤x"},
                    TextCase{"UnicodeWithoutFallback", "{\\rtf1\\uc0\\u241 o}", "ño"},
                    TextCase{"SurrogatePair", "{\\rtf1 \\u-10188?\\u-8930?}", "𝄞"},
                    TextCase{"FallbackEndsAtGroupClose", "{\\rtf1\\uc3{\\u8364}x}", "€x"},
                    TextCase{"UcIsScopedToItsGroup", "{\\rtf1{\\uc0}\\u8364 ab}", "€b"},
                    TextCase{"RawUtf8AndRawWindows1252",
                             "{\\rtf1 Ergometr\xC3\xAD"
                             "a cl\xEDnica}",
                             "Ergometría clínica"},
                    TextCase{"ControlSymbols", "{\\rtf1 \\{a\\}\\\\b\\~c\\_d\\emdash e}",
                             "{a}\\b\u00a0c\u2011d\u2014e"},
                    TextCase{"LineEndsInTheSourceAreNotText", "{\\rtf1 uno\r\ndos\n}", "unodos"}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// \par closes a paragraph, and one just before the final brace opens no further one: "uno\par
// dos\par" has two paragraphs, and "uno\par\par" has "uno" and an empty one. \bin4 skips exactly
// the four bytes "}{{x" without counting their braces, so the next brace closes the picture and
// "b" is text again.
INSTANTIATE_TEST_SUITE_P(
    OtherEditors, RtfText,
    testing::Values(
        TextCase{"UnknownWordsAndSymbolsAreSkipped", "{\\rtf1 a\\foo12 b\\zz-3\\|c\\:d}", "abcd"},
        TextCase{"IgnorableDestinationsAreSkipped",
                 "{\\rtf1 a{\\*\\generator Foo 1.0;}b{\\*\\unknown {x}y}c}", "abc"},
        TextCase{"TextBeforeAClosingBraceIsKept", "{\\rtf1 {\\b negrita}{\\i cursiva}fin}",
                 "negritacursivafin"},
        TextCase{"LastParagraphWithoutPar", "{\\rtf1 uno\\par dos}", "uno\ndos"},
        TextCase{"ParAtTheEndClosesTheLastParagraph", "{\\rtf1 uno\\par dos\\par\r\n}", "uno\ndos"},
        TextCase{"EmptyLastParagraph", "{\\rtf1 uno\\par\\par}", "uno\n"},
        TextCase{"FieldResultIsText", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt ver}}}", "ver"},
        TextCase{"BinaryDataIsSkipped", "{\\rtf1 a{\\pict\\bin4 }{{x}b}", "ab"},
        TextCase{"StyleSheetAndInfoAreSkipped",
                 "{\\rtf1{\\stylesheet{\\s1 Heading;}}{\\info{\\author Yo}}texto}", "texto"},
        TextCase{"TextAfterTheDocumentIsIgnored", "{\\rtf1 dentro}fuera", "dentro"},
        TextCase{"LeadingBlanksBeforeTheHeader", "  \r\n{\\rtf1 a}", "a"}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// Untrusted input: each ends cleanly with the text that can be read.
INSTANTIATE_TEST_SUITE_P(
    BoundedInput, RtfText,
    testing::Values(TextCase{"HugeWord", "{\\rtf1 a \\" + std::string(2000, 'x') + " b}", "a b"},
                    TextCase{"HugeWordAtTheEnd", "{\\rtf1 a\\" + std::string(2000, 'x'), "a"},
                    TextCase{"DeepNesting",
                             "{\\rtf1 a" + std::string(500, '{') + "hondo" + std::string(500, '}') + " b}",
                             "a b"},
                    TextCase{"TruncatedFile", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 Hola \\b mun", "Hola mun"},
                    TextCase{"UnterminatedGroup", "{\\rtf1 uno {\\b dos", "uno dos"},
                    TextCase{"HugeNumbers",
                             "{\\rtf1 a\\fs99999999999999999999 b\\u99999999999999999999?c\\f-99999999999 "
                             "d\\bin99999999999 e}",
                             "abcd"},
                    TextCase{"EndsInsideAnEscape", "{\\rtf1 a\\'e", "a"},
                    TextCase{"EndsAfterABackslash", "{\\rtf1 a\\", "a"},
                    TextCase{"BinaryPastTheEnd", "{\\rtf1 a\\bin50 xyz", "a"}),
    [](const testing::TestParamInfo<TextCase>& info) { return info.param.name; });

// \fs counts half points. A huge value is held at 1638 points and a zero is raised to 1, so both
// runs keep a usable size.
TEST(RtfReader, HugeFontSizeIsLimited) {
  testGuiApplication();
  QTextDocument document;
  RtfReader::read("{\\rtf1\\fs99999999999999 a\\fs0 b}", document);
  const Paragraphs runs = documentRuns(document);
  ASSERT_EQ(runs.size(), 1u);
  // The cut at the first blank leaves text and size, as in "a|1638", and drops the family, which
  // depends on the default font.
  EXPECT_EQ(runs[0][0].substr(0, runs[0][0].find(' ')), "a|1638");
  EXPECT_EQ(runs[0][1].substr(0, runs[0][1].find(' ')), "b|1");
}

// A false result still comes with a filled document: the text is taken as it stands, \r\n counts
// as one paragraph end, and the byte ED is read as í.
TEST(RtfReader, TextThatIsNotRtfIsReadAsPlainText) {
  testGuiApplication();
  QTextDocument document;
  EXPECT_FALSE(RtfReader::read("Sin formato:\r\nsegunda l\xEDnea", document));
  EXPECT_EQ(document.toPlainText().toStdString(), "Sin formato:\nsegunda línea");
  EXPECT_EQ(document.blockCount(), 2);
}

}  // namespace
