/*
 * Collects text runs as segments of the current paragraph and, at its end, breaks them into lines
 * and draws them on the painter. RTF input arrives through the parser's callbacks and plain input
 * through writePlainText; both paths lead to addSegment and flushPara. The baseline carries on
 * from one paragraph to the next. Painter font, metrics and line height are set together by
 * setPDFFont, so measuring a text also selects the font it is drawn with.
 */
#include "TRTF2PDF.h"

#include <QFontMetricsF>
#include <QPainter>

#include "PdfFont.h"
#include "RtfParser.h"

namespace {

constexpr char16_t lineSeparator = 0x2028;  // \line inside a paragraph

}  // namespace

// The text and the painter are only referenced, so both must outlive the call of Execute.
TRTF2PDF::TRTF2PDF(std::string_view rtf, QPainter& page, const QRectF& box)
    : rtf_(rtf), page_(page), box_(box) {}

QFont TRTF2PDF::pdfFont(const TRTFTextAttributes& attributes) {
  // Odd sizes round down: 25 half-points give 12 points, and 0 or 1 give the minimum of 1.
  return pdfArial(std::max(1, attributes.FontSize / 2), attributes.Bold, attributes.Italic);
}

void TRTF2PDF::Execute() {
  page_.save();
  page_.setPen(Qt::black);
  // Gives leading_ its first value: the default 24 half-points put the first baseline 12 points
  // below the top of the box, whatever size the first run has.
  setPDFFont(TRTFTextAttributes{});
  baseline_ = box_.top() + leading_;
  if (RtfParser::isRtf(rtf_))
    RtfParser(rtf_, *this).parse();
  else
    writePlainText();
  // The last paragraph needs no \par of its own.
  if (!segments_.empty()) flushPara();
  page_.restore();
}

void TRTF2PDF::writePlainText() {
  const RtfCharFormat plain;
  const QStringList lines = QString::fromUtf8(rtf_.data(), static_cast<qsizetype>(rtf_.size())).split('\n');
  for (const QString& line : lines) {
    QString kept;
    for (const QChar ch : line) {
      if (ch == QLatin1Char('\t')) {
        kept += QString(8, QLatin1Char(' '));
      } else if (ch.unicode() >= 0x20) {
        kept += ch;
      }
    }
    if (!kept.isEmpty()) addSegment(kept, plain);
    // For an empty line this only moves the baseline, so blank lines keep their height.
    flushPara();
  }
}

void TRTF2PDF::text(const QString& run, const RtfCharFormat& format) {
  // A line break inside a paragraph starts a new line as a paragraph end does.
  qsizetype start = 0;
  // A separator at the start of a run adds no segment but still flushes, so two in a row leave an
  // empty line.
  for (qsizetype end; (end = run.indexOf(QChar(lineSeparator), start)) >= 0; start = end + 1) {
    if (end > start) addSegment(run.mid(start, end - start), format);
    flushPara();
  }
  if (start < run.size()) addSegment(run.mid(start), format);
}

void TRTF2PDF::tab(const RtfCharFormat& format) {
  addSegment(QString(8, QLatin1Char(' ')), format);
}

void TRTF2PDF::paragraphEnd(const RtfCharFormat&) {
  flushPara();
}

void TRTF2PDF::addSegment(const QString& text, const RtfCharFormat& format) {
  segments_.push_back({text, {format.halfPoints, format.bold, format.italic}});
}

void TRTF2PDF::setPDFFont(const TRTFTextAttributes& attributes) {
  // metrics_ is empty on the first call, so the default attributes are applied although font_
  // already equals them.
  if (!metrics_ || attributes.FontSize != font_.FontSize || attributes.Bold != font_.Bold ||
      attributes.Italic != font_.Italic) {
    const QFont font = pdfFont(attributes);
    page_.setFont(font);
    metrics_.emplace(font, page_.device());
    font_ = attributes;
  }
  leading_ = std::max(1, attributes.FontSize / 2);
}

double TRTF2PDF::width(const TRTFTextAttributes& attributes, const QString& text) {
  setPDFFont(attributes);
  return metrics_->horizontalAdvance(text);
}

int TRTF2PDF::fitting(const TRTFTextAttributes& attributes, const QString& text, double room) {
  setPDFFont(attributes);
  int low = 0, high = static_cast<int>(text.size());
  while (low < high) {
    // Rounding up makes low = middle advance: with low 3 and high 4 the middle is 4, where
    // rounding down would give 3 forever.
    const int middle = (low + high + 1) / 2;
    if (metrics_->horizontalAdvance(text.left(middle)) <= room)
      low = middle;
    else
      high = middle - 1;
  }
  // At least one character on every line, and never half of a surrogate pair.
  int count = std::max(1, low);
  if (count < text.size() && text[count - 1].isHighSurrogate()) ++count;
  return count;
}

void TRTF2PDF::flushPara() {
  const int count = static_cast<int>(segments_.size());
  const double lineWidth = box_.width();
  // lineStart is the first character not yet written, scan the next to measure, and lastBreak the
  // latest place where the line may end.
  Position lineStart, scan, lastBreak;
  double used = 0;
  while (scan.segment < count) {
    const TRTFTextSegment& segment = segments_[scan.segment];
    const QString& t = segment.Text;
    if (scan.index >= t.size()) {
      scan = {scan.segment + 1, 0};
      continue;
    }
    const int s = scan.index;
    // The piece: a word with its blanks and the first character of the next word, or the
    // rest of the segment.
    int p = static_cast<int>(t.size());
    const qsizetype blank = t.indexOf(QLatin1Char(' '), s);
    QString piece;
    if (blank >= 0) {
      p = static_cast<int>(blank);
      while (p < t.size() && t[p] == QLatin1Char(' ')) ++p;
      // For "ab cd" the piece is "ab c": the break falls at 3 and scanning resumes at 4, so the c
      // is measured once.
      piece = t.mid(s, p - s + 1);
    } else {
      piece = t.mid(s);
    }
    const double pieceWidth = width(segment.Attributes, piece);
    used += pieceWidth;
    if (used < lineWidth) {
      if (blank >= 0) lastBreak = {scan.segment, p};
      scan = blank >= 0 ? Position{scan.segment, p + 1} : Position{scan.segment + 1, 0};
      continue;
    }
    // No break was found on this line, so the word itself is cut. The room is what was left before
    // this piece: width 100, used 120 and piece 50 give 30. fitting returns at least 1, so the
    // loop moves on.
    if (lastBreak == lineStart)
      lastBreak = {scan.segment, s + fitting(segment.Attributes, piece, lineWidth - used + pieceWidth)};
    writeLine(lineStart, lastBreak);
    // writeLine has just measured the line's last run, so the step down is that run's size.
    baseline_ += leading_;
    lineStart = scan = lastBreak;
    used = 0;
  }
  if (count > 0) writeLine(lineStart, {count - 1, static_cast<int>(segments_.back().Text.size())});
  baseline_ += leading_;
  segments_.clear();
}

void TRTF2PDF::writeLine(Position from, Position to) {
  double x = box_.left();
  const int last = std::min(to.segment, static_cast<int>(segments_.size()) - 1);
  for (int i = from.segment; i <= last; ++i) {
    const TRTFTextSegment& segment = segments_[i];
    const int start = i == from.segment ? from.index : 0;
    const int end = i == to.segment ? std::min<int>(to.index, segment.Text.size()) : segment.Text.size();
    const QString part = start < end ? segment.Text.mid(start, end - start) : QString();
    // Must run before drawText, because width also puts the segment's font on the painter.
    const double advance = width(segment.Attributes, part);
    if (!part.isEmpty()) page_.drawText(QPointF(x, baseline_), part);
    x += advance;
  }
}
