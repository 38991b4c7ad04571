#pragma once
// A reader of RTF that reports a document's body as events (RtfHandler): text runs with
// their character format, tabs, paragraph ends and groups. It understands paragraphs,
// bold, italic, underline, font (\f through the font table) and size (\fs), colour
// (\cf through the colour table), tabs, line breaks, \'hh escapes as Windows-1252 bytes
// and \uN escapes with their \ucN fallback counts. Unknown control words, ignorable
// destinations ({\*...}) and the style sheet, information and picture groups are
// skipped.
//
// The input is untrusted and read in one pass without recursion: groups nested deeper
// than maxDepth are skipped with their content, a document that ends before its groups
// close ends there, words and numbers of any length are consumed without overflow, and
// sizes are kept within RtfCharFormat's range. Bytes of 0x80 and above outside escapes are read as UTF-8
// where they form a UTF-8 sequence, otherwise as Windows-1252.
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include <QColor>
#include <QString>

#include "RtfCharFormat.h"
#include "RtfHandler.h"

class RtfParser {
 public:
  static constexpr int maxDepth = 100;

  RtfParser(std::string_view rtf, RtfHandler& handler);

  // True when the text is RTF (a group whose first control word is \rtf, leading blanks
  // allowed); then the whole body has been reported. False reports nothing.
  static bool isRtf(std::string_view text);
  bool parse();

 private:
  enum class Destination { body, fontTable, colorTable, skipped };

  // The state a group inherits from its parent and that its close restores.
  struct Group {
    Destination destination = Destination::body;
    int font = -1;  // \f; -1: the default font (\deff)
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    int color = -1;       // \cf; -1: automatic
    int unicodeSkip = 1;  // \uc
  };

  struct ControlWord {
    std::string_view word;
    bool hasParameter = false;
    int parameter = 0;
  };

  void openGroup();
  void closeGroup();
  void readPlainText();
  void readControl();
  ControlWord readControlWord();
  void applyControlWord(const ControlWord& control);
  void applyColorTableWord(const ControlWord& control);
  void applyFormatWord(const ControlWord& control);
  void character(char32_t ch);
  void paragraphEnd();
  void tab();
  void flushText();
  void reportOpenGroups();
  void commitFontName();
  RtfCharFormat format() const;
  Group& group() { return groups_.back(); }
  const Group& group() const { return groups_.back(); }

  std::string_view rtf_;
  std::size_t pos_ = 0;
  RtfHandler& handler_;
  std::vector<Group> groups_;
  std::size_t reportedGroups_ = 0;  // nested groups whose open was reported
  int ignoredDepth_ = 0;            // braces opened beyond maxDepth and not yet closed
  int fallbackToSkip_ = 0;          // characters of a \u fallback still to drop
  QString pending_;                 // body text not reported yet, all in format()
  int defaultFont_ = 0;             // \deff
  std::map<int, QString> fonts_;
  int fontEntry_ = -1;  // the font table entry being read
  QString fontName_;
  std::vector<QColor> colors_;
  int red_ = 0, green_ = 0, blue_ = 0;
  bool colorGiven_ = false;
};
