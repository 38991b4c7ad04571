/*
 * Writes a text document as RTF in the subset that RtfParser reads. The body is produced first,
 * block by block and fragment by fragment, and its formats fill the font and colour tables along
 * the way; only then is the header put together in front of it. Formatting is written as
 * differences from the last state, in one flat group, so current_ has to match what a reader has
 * in force at that point.
 */
#include "RtfWriter.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "Cp1252.h"
#include "RtfCharFormat.h"

namespace {

// What the body states of a run; font and colour are table indexes, colour 0 automatic.
struct RunFormat {
  // These starting values must equal a reader's state at the start of the body, since a run that
  // matches them gets no control words.
  int font = 0;
  int halfPoints = 24;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  int color = 0;
};

void appendHex(std::string& out, std::uint8_t byte) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\'";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

// Body text escapes tabs and line breaks; font names have neither, nor the entry's ";".
void appendEscaped(std::string& out, const QString& text, bool body) {
  for (const QChar qc : text) {
    const char16_t ch = qc.unicode();
    if (ch == '\\' || ch == '{' || ch == '}') {
      out += '\\';
      out += static_cast<char>(ch);
    } else if (body && ch == '\t') {
      // The space ends the control word; without it, letters that follow would join its name.
      out += "\\tab ";
    } else if (body && ch == QChar::LineSeparator) {
      out += "\\line ";
    } else if (ch < 0x20 || ch == QChar::ObjectReplacementCharacter || ch == 0xFDD0 || ch == 0xFDD1 ||
               (!body && ch == ';')) {
      // Control characters, embedded objects and frame marks carry no text.
    } else if (ch < 0x7F) {
      out += static_cast<char>(ch);
    } else if (const auto byte = cp1252::fromUnicode(ch)) {
      appendHex(out, *byte);
    } else {
      out += "\\u" + std::to_string(static_cast<std::int16_t>(ch)) + '?';
    }
  }
}

class Writer {
 public:
  explicit Writer(const QTextDocument& document) : document_(document) {
    // Index 0 is the document's default font, which \deff0 names and runs without a family use.
    fonts_.push_back(document.defaultFont().family());
    const double points = document.defaultFont().pointSizeF();
    // The point size is not positive when the font is sized in pixels; 24 half-points, or 12
    // points, then stand in.
    defaultHalfPoints_ = points > 0 ? halfPoints(points) : 24;
  }

  std::string write() {
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) {
      bool empty = true;
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        std::string text;
        appendEscaped(text, fragment.text(), true);
        // A fragment that leaves no text changes no format, so a block holding only such fragments
        // counts as empty.
        if (text.empty()) continue;
        empty = false;
        change(runFormat(fragment.charFormat()));
        body_ += text;
      }
      // States the format of an empty paragraph ahead of its mark, which preserves its height.
      if (empty) change(runFormat(block.charFormat()));
      // The last block gets its \par too, which RtfReader does not turn into an extra paragraph.
      // The line end separates the word from the next text and is ignored when read.
      body_ += "\\par\n";
    }

    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (std::size_t i = 0; i < fonts_.size(); ++i) {
      out += "{\\f" + std::to_string(i) + "\\fnil ";
      appendEscaped(out, fonts_[i], false);
      out += ";}";
    }
    out += '}';
    if (!colors_.empty()) {
      // The lone semicolon is entry 0, the automatic colour, so listed colours start at 1.
      out += "{\\colortbl ;";
      for (const QColor& color : colors_)
        out += "\\red" + std::to_string(color.red()) + "\\green" + std::to_string(color.green()) + "\\blue" +
               std::to_string(color.blue()) + ';';
      out += '}';
    }
    out += body_;
    out += '}';
    return out;
  }

 private:
  static int halfPoints(double points) {
    // Rounds to the nearest half-point before clamping: 10.5 points give 21, and 0.2 points round
    // to 0 and are raised to 2.
    return std::clamp(static_cast<int>(std::lround(points * 2)), RtfCharFormat::minHalfPoints,
                      RtfCharFormat::maxHalfPoints);
  }

  RunFormat runFormat(const QTextCharFormat& format) {
    RunFormat run;
    const QStringList families = format.fontFamilies().toStringList();
    if (!families.isEmpty()) run.font = fontIndex(families.first());
    run.halfPoints = format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0
                         ? halfPoints(format.fontPointSize())
                         : defaultHalfPoints_;
    // RTF has bold or not bold only, so weights above Medium become bold.
    run.bold = format.fontWeight() > QFont::Medium;
    run.italic = format.fontItalic();
    run.underline = format.fontUnderline();
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
      run.color = colorIndex(format.foreground().color());
    return run;
  }

  int fontIndex(const QString& family) {
    if (family.isEmpty()) return 0;
    const auto found = std::find(fonts_.begin(), fonts_.end(), family);
    if (found != fonts_.end()) return static_cast<int>(found - fonts_.begin());
    fonts_.push_back(family);
    return static_cast<int>(fonts_.size() - 1);
  }

  int colorIndex(const QColor& color) {
    // Transparency is masked out, as the table holds only red, green and blue; colours that differ
    // in nothing else share an entry.
    const QRgb rgb = color.rgb() & 0xFFFFFF;
    const auto found = std::find_if(colors_.begin(), colors_.end(),
                                    [&](const QColor& known) { return (known.rgb() & 0xFFFFFF) == rgb; });
    if (found != colors_.end()) return static_cast<int>(found - colors_.begin()) + 1;
    colors_.push_back(color);
    // The size after the insertion is already the one-based index of the new colour.
    return static_cast<int>(colors_.size());
  }

  // Control words from the current format to the wanted one.
  void change(const RunFormat& wanted) {
    const std::size_t before = body_.size();
    const auto number = [&](const char* word, int value) { body_ += word + std::to_string(value); };
    const auto flag = [&](const char* on, const char* off, bool value) { body_ += value ? on : off; };
    if (wanted.font != current_.font) number("\\f", wanted.font);
    if (wanted.halfPoints != current_.halfPoints) number("\\fs", wanted.halfPoints);
    if (wanted.bold != current_.bold) flag("\\b", "\\b0", wanted.bold);
    if (wanted.italic != current_.italic) flag("\\i", "\\i0", wanted.italic);
    if (wanted.underline != current_.underline) flag("\\ul", "\\ulnone", wanted.underline);
    if (wanted.color != current_.color) number("\\cf", wanted.color);
    // One space closes the whole series of words. Without it, \fs20 before the text "5" would read
    // as \fs205.
    if (body_.size() != before) body_ += ' ';
    current_ = wanted;
  }

  const QTextDocument& document_;
  std::vector<QString> fonts_;
  std::vector<QColor> colors_;
  int defaultHalfPoints_ = 24;
  // Carried from block to block, since \par does not reset the character format.
  RunFormat current_;
  std::string body_;
};

}  // namespace

std::string RtfWriter::write(const QTextDocument& document) {
  // The writer keeps a reference to the document and lives only for this call.
  return Writer(document).write();
}
