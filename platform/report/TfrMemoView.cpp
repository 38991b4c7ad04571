/*
 * Lays out memo text and paints it. LayoutText measures with a font enlarged 16 times, wraps each
 * paragraph and stores the lines with their positions in report units. Draw paints those stored
 * lines with the same enlarged font scaled back down, so line breaks do not depend on the zoom.
 * LayoutText must run first, and again after a change to the memo, font or box, because neither
 * Draw nor TextHeight lays the text out anew.
 */
#include "TfrMemoView.h"

#include "ReportUnits.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace {

// Text is measured and drawn with the font this many pixels per report unit, so that
// layout and drawing agree at every scale.
constexpr double referencePixels = 16.0;

QFont referenceFont(const TfrFont& font) {
  return font.toQFont(font.Size * report_units::unitsPerPoint * referencePixels);
}

// The paragraphs of the memo: its lines, each split at line feeds.
std::vector<QString> paragraphs(const std::vector<std::string>& memo) {
  std::vector<QString> result;
  for (const auto& line : memo) {
    for (auto part : QString::fromStdString(line).split(QLatin1Char('\n'))) {
      if (part.endsWith(QLatin1Char('\r'))) part.chop(1);
      result.push_back(part);
    }
  }
  return result;
}

// Greedy wrap at blanks; a word wider than the line is broken between characters.
void wrap(const QString& paragraph, double width, const QFontMetricsF& metrics, std::vector<QString>& out) {
  // A paragraph that fits goes out whole, so an empty one still yields a blank line.
  if (metrics.horizontalAdvance(paragraph) <= width) {
    out.push_back(paragraph);
    return;
  }
  QString line;
  for (const auto& word : paragraph.split(QLatin1Char(' '))) {
    const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
    if (metrics.horizontalAdvance(candidate) <= width) {
      line = candidate;
      continue;
    }
    if (!line.isEmpty()) out.push_back(line);
    QString rest = word;
    // At least one character goes out per turn, so the loop ends even when a single character is
    // wider than the line; the last piece stays open for the words that follow.
    while (metrics.horizontalAdvance(rest) > width && rest.size() > 1) {
      int fit = 1;
      while (fit < rest.size() && metrics.horizontalAdvance(rest.left(fit + 1)) <= width) ++fit;
      out.push_back(rest.left(fit));
      rest = rest.mid(fit);
    }
    line = rest;
  }
  out.push_back(line);
}

}  // namespace

void TfrMemoView::LayoutText() {
  Lines.clear();
  const QFontMetricsF metrics(referenceFont(Font));
  LineHeight = metrics.lineSpacing() / referencePixels;
  // A rotated memo runs its text along the height and stacks its lines across the width.
  const int along = Rotated ? dy : dx;
  const int across = Rotated ? dx : dy;
  const double width = (along - 2 * GapX) * referencePixels;

  std::vector<QString> texts;
  for (const auto& paragraph : paragraphs(Memo)) {
    if (WordWrap && width > 0)
      wrap(paragraph, width, metrics, texts);
    else
      texts.push_back(paragraph);
  }

  const double total = LineHeight * static_cast<double>(texts.size());
  const double room = across - 2 * GapY;
  double first = 0;
  // Text taller than the room starts at the top gap instead of above it: room 20 and total 26
  // would give -3, which the max turns into 0.
  if (VAlignment == vaCenter) first = std::max(0.0, (room - total) / 2);
  if (VAlignment == vaBottom) first = std::max(0.0, room - total);

  for (std::size_t i = 0; i < texts.size(); ++i) {
    const double advance = metrics.horizontalAdvance(texts[i]) / referencePixels;
    double shift = 0;
    if (Alignment == haRight) shift = along - 2 * GapX - advance;
    if (Alignment == haCenter) shift = (along - 2 * GapX - advance) / 2;
    const double across0 = GapY + first + LineHeight * static_cast<double>(i);
    TfrTextLine line;
    if (Rotated) {
      line.x = static_cast<int>(std::lround(across0));
      // Upward text starts at the bottom, so the shift is taken off the height: with dy 100 and
      // left alignment the run starts at 98.
      line.y = static_cast<int>(std::lround(dy - GapX - shift));
    } else {
      line.x = static_cast<int>(std::lround(GapX + shift));
      line.y = static_cast<int>(std::lround(across0));
    }
    line.Text = texts[i].toStdString();
    Lines.push_back(std::move(line));
  }
}

int TfrMemoView::TextHeight() const {
  if (Rotated) return dy;
  return static_cast<int>(std::ceil(LineHeight * static_cast<double>(Lines.size()) + 2 * GapY));
}

void TfrMemoView::Draw(QPainter& canvas) {
  BeginDraw(canvas);
  CalcGaps();
  ShowBackGround();
  if (!Lines.empty()) {
    const QFont font = referenceFont(Font);
    const QFontMetricsF metrics(font);
    const double ascent = metrics.ascent();
    // A line whose baseline falls at the box's edge keeps its descenders, as in the PDF, which
    // does not clip text.
    const double descent = std::ceil(metrics.descent() / referencePixels * (Rotated ? ScaleX : ScaleY));
    QRect clip = GetClipRgn();
    if (Rotated)
      clip.setRight(clip.right() + static_cast<int>(descent));
    else
      clip.setBottom(clip.bottom() + static_cast<int>(descent));
    canvas.save();
    canvas.setClipRect(clip, Qt::IntersectClip);
    canvas.setFont(font);
    canvas.setPen(Font.Color);
    for (const auto& line : Lines) {
      canvas.save();
      // Moves the origin to the line's corner before scaling and turning, so that the text is
      // drawn in the enlarged font's pixels; the restore keeps these transforms from piling up on
      // the next line.
      canvas.translate(x + line.x * ScaleX, y + line.y * ScaleY);
      canvas.scale(ScaleX / referencePixels, ScaleY / referencePixels);
      if (Rotated) canvas.rotate(-90);
      canvas.drawText(QPointF(0, ascent), QString::fromStdString(line.Text));
      canvas.restore();
    }
    canvas.restore();
  }
  ShowFrame();
  RestoreCoord();
}
