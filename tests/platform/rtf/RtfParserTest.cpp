/*
 * Feeds short RTF strings to the parser and compares the calls it makes on its handler with
 * expected lists. A recording handler turns each call into one line of text holding the styles in
 * force, so order and formatting are checked together. The tests cover normal bodies, nesting
 * beyond the depth limit and input that is refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RtfParser.h"

namespace {

// Records the events as short lines: text runs with their styles, tabs, paragraph ends
// and groups.
class Recorder final : public RtfHandler {
 public:
  std::vector<std::string> events;

  void text(const QString& run, const RtfCharFormat& format) override {
    events.push_back("text " + run.toStdString() + styles(format));
  }
  void tab(const RtfCharFormat& format) override { events.push_back("tab" + styles(format)); }
  void paragraphEnd(const RtfCharFormat& format) override { events.push_back("par" + styles(format)); }
  void groupOpen() override { events.push_back("{"); }
  void groupClose() override { events.push_back("}"); }

 private:
  // Family and colour are left out when unset, so a bare "24" means the default size of 24
  // half-points and nothing else.
  static std::string styles(const RtfCharFormat& format) {
    std::string result = " " + std::to_string(format.halfPoints);
    if (format.bold) result += " b";
    if (format.italic) result += " i";
    if (format.underline) result += " u";
    if (!format.family.isEmpty()) result += " " + format.family.toStdString();
    if (format.color.isValid()) result += " " + format.color.name().toStdString();
    return result;
  }
};

std::vector<std::string> events(std::string_view rtf) {
  Recorder recorder;
  EXPECT_TRUE(RtfParser(rtf, recorder).parse());
  return recorder.events;
}

TEST(RtfParser, ReportsRunsTabsParagraphsAndGroupsOfTheBody) {
  const std::vector<std::string> expected = {
      "text Uno 20 Arial",
      "{",
      "text dos 20 b Arial",
      "tab 20 b Arial",
      "}",
      "text tres 24 Courier #ff0000",
      "par 24 Courier #ff0000",
      "text \u00e1\u20ac 24 i Courier #ff0000",
  };
  EXPECT_EQ(events("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier;}}"
                   "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator x;}\\fs20 Uno{\\b dos\\tab}"
                   "\\plain\\f1\\cf1 tres\\par\\i \\'e1\\u8364?}"),
            expected);
}

TEST(RtfParser, ReportsTextBeforeEveryGroupCloseAndAtTheEnd) {
  // The outermost group is not reported, yet its end still delivers the pending "c".
  EXPECT_EQ(events("{\\rtf1 a{\\b b}c"),
            (std::vector<std::string>{"text a 24", "{", "text b 24 b", "}", "text c 24"}));
}

TEST(RtfParser, GroupsBeyondTheDepthLimitAreNotReported) {
  const int depth = 500;
  Recorder recorder;
  std::string rtf = "{\\rtf1";
  for (int i = 0; i < depth; ++i) rtf += "{a";
  rtf += std::string(depth, '}') + "y}";
  ASSERT_TRUE(RtfParser(rtf, recorder).parse());
  int open = 0, deepest = 0;
  for (const std::string& event : recorder.events) {
    if (event == "{") deepest = std::max(deepest, ++open);
    if (event == "}") --open;
  }
  EXPECT_EQ(open, 0);
  // The outermost group uses up one level without an event, hence the - 1. Deeper groups must
  // still be counted silently, or the closing braces would not match and "y" would not arrive
  // last.
  EXPECT_EQ(deepest, RtfParser::maxDepth - 1);
  EXPECT_EQ(recorder.events.back(), "text y 24");
}

TEST(RtfParser, RefusesTextThatIsNotRtf) {
  for (const std::string_view text : {"", "hola", "{\\rtfx1 a}", "{\\pard a}", "\\rtf1 a"}) {
    Recorder recorder;
    EXPECT_FALSE(RtfParser(text, recorder).parse()) << text;
    // The start is checked before any event is sent, so a handler sees nothing of refused text.
    EXPECT_TRUE(recorder.events.empty()) << text;
  }
}

}  // namespace
