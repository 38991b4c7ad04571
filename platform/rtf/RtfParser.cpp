/*
 * Scans the source once and turns it into handler events. The loop in parse branches on braces,
 * backslashes and other bytes; text characters, however escaped, meet in character(), which sends
 * them to the body, a font name or the colour table by the current group's destination. Body text
 * gathers in pending_ under the top group's format, so it is flushed before that format changes or
 * another event is reported. A parser serves one parse, as its tables and counters are not reset,
 * and the source must outlive it.
 */
#include "RtfParser.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

#include "Cp1252.h"

namespace {

bool isLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Destinations whose text is never shown, whether or not they are marked with \*.
constexpr std::string_view kSkippedDestinations[] = {
    "stylesheet",   "info",      "pict",      "object",    "header",
    "headerl",      "headerr",   "headerf",   "footer",    "footerl",
    "footerr",      "footerf",   "footnote",  "listtable", "listoverridetable",
    "revtbl",       "rsidtbl",   "xmlnstbl",  "themedata", "colorschememapping",
    "latentstyles", "datastore", "generator", "fldinst",   "annotation",
    "nonshppict",   "filetbl"};

constexpr std::pair<std::string_view, char16_t> kSpecialCharacters[] = {
    {"emdash", 0x2014}, {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
    {"rquote", 0x2019}, {"ldblquote", 0x201C}, {"rdblquote", 0x201D},
};

constexpr std::string_view kUnderlineWords[] = {"ul", "uld", "uldash", "uldb", "ulth", "ulw"};

std::size_t rtfStart(std::string_view text) {
  std::size_t pos = text.find_first_not_of(" \t\r\n");
  if (pos == std::string_view::npos || !text.substr(pos).starts_with("{\\rtf")) return std::string_view::npos;
  const std::size_t after = pos + 5;
  // A digit may follow, as in \rtf1; a letter would make it another control word.
  if (after < text.size() && isLetter(text[after])) return std::string_view::npos;
  return pos;
}

}  // namespace

RtfParser::RtfParser(std::string_view rtf, RtfHandler& handler) : rtf_(rtf), handler_(handler) {}

bool RtfParser::isRtf(std::string_view text) {
  return rtfStart(text) != std::string_view::npos;
}

bool RtfParser::parse() {
  const std::size_t start = rtfStart(rtf_);
  if (start == std::string_view::npos) return false;
  pos_ = start;
  while (pos_ < rtf_.size()) {
    const char c = rtf_[pos_];
    if (c == '{') {
      ++pos_;
      openGroup();
    } else if (c == '}') {
      ++pos_;
      closeGroup();
      // The outermost group has closed: whatever follows it is not read.
      if (groups_.empty()) return true;
    } else if (c == '\\') {
      readControl();
    } else {
      readPlainText();
    }
  }
  // The document ended before its groups closed.
  flushText();
  return true;
}

void RtfParser::openGroup() {
  flushText();
  fallbackToSkip_ = 0;
  // Past the limit braces are only counted, so that each close finds its own open and the stack
  // stays as it was.
  if (ignoredDepth_ > 0 || groups_.size() >= static_cast<std::size_t>(maxDepth)) {
    ++ignoredDepth_;
    return;
  }
  // The conditional yields a copy of the parent, so push_back does not read from storage that it
  // may be reallocating.
  groups_.push_back(groups_.empty() ? Group{} : group());
}

// Catches up on the opens held back until now. With three groups on the stack and none reported,
// it calls groupOpen twice and leaves reportedGroups_ at 2.
void RtfParser::reportOpenGroups() {
  // Body events happen only where every open group is a body group; the outermost group
  // is the document and is not reported.
  for (; reportedGroups_ + 1 < groups_.size(); ++reportedGroups_) handler_.groupOpen();
}

void RtfParser::closeGroup() {
  // Must come before the pop, because format() reads the group that is closing.
  flushText();
  fallbackToSkip_ = 0;
  if (ignoredDepth_ > 0) {
    --ignoredDepth_;
    return;
  }
  // Keeps the name of an entry that ends without a semicolon.
  if (group().destination == Destination::fontTable) commitFontName();
  groups_.pop_back();
  // After the pop, size() is the closed group's own nesting number. With three groups open and two
  // reported, the pop leaves 2, equal to reportedGroups_, so the close is reported; with one
  // reported, the group was not announced and closes silently.
  if (!groups_.empty() && reportedGroups_ == groups_.size()) {
    --reportedGroups_;
    handler_.groupClose();
  }
}

void RtfParser::readPlainText() {
  const char c = rtf_[pos_];
  // Raw line ends only wrap the source; they are no text and do not count towards a fallback.
  if (c == '\r' || c == '\n') {
    ++pos_;
    return;
  }
  char32_t ch = 0;
  pos_ += cp1252::decodeAt(rtf_, pos_, ch);
  character(ch);
}

void RtfParser::readControl() {
  ++pos_;  // the backslash
  if (pos_ >= rtf_.size()) return;
  const char c = rtf_[pos_];
  if (isLetter(c)) {
    const ControlWord control = readControlWord();
    // Handled before the fallback and the skipped groups, since the data may hold braces that
    // would upset the group count.
    if (control.word == "bin") {
      // Binary data of the given length follows; it is never text.
      if (control.hasParameter && control.parameter > 0)
        pos_ += std::min(static_cast<std::size_t>(control.parameter), rtf_.size() - pos_);
    } else if (fallbackToSkip_ > 0) {
      // A whole control word counts as one character of the fallback and is dropped without
      // effect.
      --fallbackToSkip_;
    } else {
      applyControlWord(control);
    }
    return;
  }
  ++pos_;
  switch (c) {
    case '\\':
    case '{':
    case '}':
      character(static_cast<unsigned char>(c));
      return;
    case '\'': {
      int value = 0;
      int digits = 0;
      // Takes two hex digits at most: \'e9 gives 14 * 16 + 9 = 233. With fewer than two, the
      // digits are consumed and no character results.
      while (digits < 2 && pos_ < rtf_.size() && hexValue(rtf_[pos_]) >= 0) {
        value = value * 16 + hexValue(rtf_[pos_]);
        ++pos_;
        ++digits;
      }
      if (digits == 2) character(cp1252::toUnicode(static_cast<std::uint8_t>(value)));
      return;
    }
    case '~':
      character(0x00A0);
      return;
    case '_':
      character(0x2011);
      return;
    case '-':
      character(0x00AD);
      return;
    default:
      break;
  }
  if (fallbackToSkip_ > 0) {
    --fallbackToSkip_;
    return;
  }
  if (ignoredDepth_ > 0) return;
  // Skips the rest of the group whatever word follows, as applyControlWord does nothing in a
  // skipped destination. The parent's destination returns when the group closes.
  if (c == '*') {
    flushText();
    group().destination = Destination::skipped;
  } else if (c == '\r' || c == '\n') {
    paragraphEnd();
  }
}

RtfParser::ControlWord RtfParser::readControlWord() {
  const std::size_t start = pos_;
  while (pos_ < rtf_.size() && isLetter(rtf_[pos_])) ++pos_;
  ControlWord control{rtf_.substr(start, pos_ - start)};
  bool negative = false;
  // A minus belongs to the number only before a digit; otherwise it stays in the source as text.
  if (pos_ + 1 < rtf_.size() && rtf_[pos_] == '-' && isDigit(rtf_[pos_ + 1])) {
    negative = true;
    ++pos_;
  }
  long long value = 0;
  while (pos_ < rtf_.size() && isDigit(rtf_[pos_])) {
    control.hasParameter = true;
    // Stops growing once past INT_MAX, so the value fits a long long however many digits are
    // consumed.
    if (value <= INT_MAX) value = value * 10 + (rtf_[pos_] - '0');
    ++pos_;
  }
  value = std::min<long long>(value, INT_MAX);
  control.parameter = static_cast<int>(negative ? -value : value);
  // One space ends the word and is part of it; a second one is text.
  if (pos_ < rtf_.size() && rtf_[pos_] == ' ') ++pos_;
  return control;
}

void RtfParser::applyControlWord(const ControlWord& control) {
  if (ignoredDepth_ > 0 || group().destination == Destination::skipped) return;
  const std::string_view word = control.word;
  if (word == "fonttbl" || word == "colortbl" ||
      std::ranges::find(kSkippedDestinations, word) != std::end(kSkippedDestinations)) {
    flushText();
    group().destination = word == "fonttbl"    ? Destination::fontTable
                          : word == "colortbl" ? Destination::colorTable
                                               : Destination::skipped;
    return;
  }
  if (word == "u") {
    if (control.hasParameter) {
      const int unit = control.parameter < 0 ? control.parameter + 65536 : control.parameter;
      if (unit >= 0 && unit <= 0xFFFF) character(static_cast<char32_t>(unit));
    }
    fallbackToSkip_ = group().unicodeSkip;
    return;
  }
  if (word == "uc") {
    // Belongs to the group, so nested groups inherit the count and a close restores the outer one.
    if (control.hasParameter) group().unicodeSkip = std::max(0, control.parameter);
    return;
  }
  // Tested before the destination, so these words also work inside font names.
  for (const auto& [name, ch] : kSpecialCharacters) {
    if (word == name) {
      character(ch);
      return;
    }
  }
  switch (group().destination) {
    case Destination::fontTable:
      if (word == "f" && control.hasParameter) {
        // Stores an entry still unfinished before its number is replaced.
        commitFontName();
        fontEntry_ = control.parameter;
      }
      return;
    case Destination::colorTable:
      applyColorTableWord(control);
      return;
    default:
      break;
  }
  if (word == "par") {
    paragraphEnd();
  } else if (word == "line") {
    character(0x2028);
  } else if (word == "tab") {
    tab();
  } else if (word == "deff") {
    if (control.hasParameter) defaultFont_ = control.parameter;
  } else {
    applyFormatWord(control);
  }
}

void RtfParser::applyColorTableWord(const ControlWord& control) {
  int* component = control.word == "red"     ? &red_
                   : control.word == "green" ? &green_
                   : control.word == "blue"  ? &blue_
                                             : nullptr;
  if (!component || !control.hasParameter) return;
  *component = std::clamp(control.parameter, 0, 255);
  // Marks the entry as a real colour even when its components are all 0, so black differs from an
  // empty entry.
  colorGiven_ = true;
}

void RtfParser::applyFormatWord(const ControlWord& control) {
  const std::string_view word = control.word;
  // \b and \b1 switch on, \b0 switches off.
  const bool on = !control.hasParameter || control.parameter != 0;
  // Edited as a copy, because the pending text must still be flushed in the old format. Unknown
  // words return before the flush and so do not split a run.
  Group changed = group();
  if (word == "plain") {
    changed.font = -1;
    changed.halfPoints = 24;
    changed.bold = changed.italic = changed.underline = false;
    changed.color = -1;
  } else if (word == "b") {
    changed.bold = on;
  } else if (word == "i") {
    changed.italic = on;
  } else if (std::ranges::find(kUnderlineWords, word) != std::end(kUnderlineWords)) {
    changed.underline = on;
  } else if (word == "ulnone") {
    changed.underline = false;
  } else if (word == "f" && control.hasParameter) {
    changed.font = control.parameter;
  } else if (word == "fs" && control.hasParameter) {
    changed.halfPoints =
        std::clamp(control.parameter, RtfCharFormat::minHalfPoints, RtfCharFormat::maxHalfPoints);
  } else if (word == "cf" && control.hasParameter) {
    changed.color = control.parameter;
  } else {
    return;
  }
  flushText();
  group() = changed;
}

void RtfParser::character(char32_t ch) {
  // One call is one fallback character, whether it came from a plain byte, a UTF-8 sequence or an
  // escape.
  if (fallbackToSkip_ > 0) {
    --fallbackToSkip_;
    return;
  }
  if (ignoredDepth_ > 0) return;
  switch (group().destination) {
    case Destination::body:
      if (ch == '\t')
        tab();
      else if (ch >= 0x20)
        cp1252::appendCodePoint(pending_, ch);
      return;
    case Destination::fontTable:
      if (ch == ';')
        commitFontName();
      else if (ch >= 0x20)
        cp1252::appendCodePoint(fontName_, ch);
      return;
    case Destination::colorTable:
      // The semicolon ends an entry. In "{\colortbl ;\red255;}" the first one stores an invalid
      // colour at index 0, meaning automatic, and the second stores red at index 1.
      if (ch == ';') {
        colors_.push_back(colorGiven_ ? QColor(red_, green_, blue_) : QColor());
        red_ = green_ = blue_ = 0;
        colorGiven_ = false;
      }
      return;
    case Destination::skipped:
      return;
  }
}

void RtfParser::paragraphEnd() {
  // A backslash at a line end arrives here from any destination, so tables have to be kept out.
  if (group().destination != Destination::body) return;
  flushText();
  // Needed besides the flush, which reports no groups when no text is pending.
  reportOpenGroups();
  handler_.paragraphEnd(format());
}

void RtfParser::tab() {
  flushText();
  reportOpenGroups();
  handler_.tab(format());
}

// Call before anything that alters the format or the group stack: the whole run is reported with
// the format in force now.
void RtfParser::flushText() {
  if (pending_.isEmpty()) return;
  reportOpenGroups();
  handler_.text(pending_, format());
  pending_.clear();
}

void RtfParser::commitFontName() {
  const QString name = fontName_.trimmed();
  // A number defined twice keeps the later name; an entry without a number or a name is left out.
  if (fontEntry_ >= 0 && !name.isEmpty()) fonts_[fontEntry_] = name;
  // Lets the group's close commit again after the semicolon without storing anything.
  fontEntry_ = -1;
  fontName_.clear();
}

RtfCharFormat RtfParser::format() const {
  const Group& current = group();
  RtfCharFormat format;
  // Looked up when a run is reported, so \deff may stand before the font table it refers to.
  const auto font = fonts_.find(current.font < 0 ? defaultFont_ : current.font);
  if (font != fonts_.end()) format.family = font->second;
  format.halfPoints = current.halfPoints;
  format.bold = current.bold;
  format.italic = current.italic;
  format.underline = current.underline;
  // An index outside the table leaves the colour invalid, which means automatic.
  if (current.color >= 0 && static_cast<std::size_t>(current.color) < colors_.size())
    format.color = colors_[current.color];
  return format;
}
