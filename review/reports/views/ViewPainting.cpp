/*
 * Small painting and number helpers that the report views share. The text functions measure with
 * the painter's current font, so the font must be set before anything is measured or placed. The
 * grid and the pulse take their sizes in pixels from the caller, which keeps them in step with the
 * trace drawn beside them.
 */
#include "ViewPainting.h"

#include <QDate>
#include <QFontMetrics>

#include <cmath>

#include "ClockTime.h"
#include "EcgPaper.h"
#include "NumberSteps.h"
#include "TrendScale.h"
#include "WorkstationLocale.h"

namespace views {

int textWidth(const QPainter& canvas, const std::string& text) {
  return canvas.fontMetrics().horizontalAdvance(QString::fromStdString(text));
}

int textHeight(const QPainter& canvas) {
  return canvas.fontMetrics().height();
}

void textOut(QPainter& canvas, int x, int y, const std::string& text) {
  // drawText expects the baseline, so the ascent is added to turn the top edge into one.
  canvas.drawText(QPoint(x, y + canvas.fontMetrics().ascent()), QString::fromStdString(text));
}

void textOutOpaque(QPainter& canvas, int x, int y, const std::string& text, const QColor& background) {
  canvas.fillRect(QRect(x, y, textWidth(canvas, text), textHeight(canvas)), background);
  textOut(canvas, x, y, text);
}

void setBold(QPainter& canvas, bool bold) {
  QFont font = canvas.font();
  font.setBold(bold);
  canvas.setFont(font);
}

int roundPixel(double v) {
  return pixelOf(v + 0.5);
}

// Negative values round toward minus infinity: -5 shifted by 1 gives -3, where a division would
// give -2.
std::int64_t shiftDown(std::int64_t value, int bits) {
  if (bits <= 0) return value;
  // Shifting by 64 or more is undefined, so large counts return what a long shift tends to: -1 or
  // 0.
  if (bits > 62) return value < 0 ? -1 : 0;
  return value >> bits;
}

std::string clockLabel(long long seconds) {
  return formatClockTime(daysFromSeconds(static_cast<double>(seconds)));
}

// Division truncates toward zero, so for a negative value the product may already lie above it:
// with step 5, 7 gives 10, 10 stays 10 and -7 gives -5.
long long ceilToMultiple(long long value, long long step) {
  const long long q = value / step;
  const long long below = q * step;
  return below >= value ? below : below + step;
}

int stripLabelStep(double seconds) {
  for (const int step : {1, 5, 10, 30})
    if (seconds <= step) return step;
  return 60;
}

std::string formatLabel(const std::string& format, double v) {
  if (format.find_first_of("hns") == std::string::npos) return formatFloat(format, v);
  // Only the time of day is kept, and the sign is dropped: 1.55 days becomes 13:12 and -0.25
  // becomes 06:00.
  const long long ms = std::llabs(std::llround(v * 86'400'000)) % 86'400'000;
  const long long parts[] = {ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60};
  std::string text;
  for (size_t i = 0; i < format.size(); ++i) {
    const size_t unit = std::string("hns").find(format[i]);
    if (unit == std::string::npos) {
      text += format[i];
      continue;
    }
    // A doubled letter is one field padded to two digits, a single letter is unpadded: "h:nn" at
    // five past nine gives "9:05".
    const bool twoDigits = i + 1 < format.size() && format[i + 1] == format[i];
    const std::string digits = std::to_string(parts[unit]);
    text += twoDigits && digits.size() < 2 ? "0" + digits : digits;
    if (twoDigits) ++i;
  }
  return text;
}

std::string shortDate(double days) {
  const QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(days));
  return date.toString(workstationShortDateFormat()).toStdString();
}

void drawEcgGrid(QPainter& canvas, int x0, int y0, int w, int h, double bigSquare, int lineWidth,
                 const QColor& dotColor, const QColor& lineColor) {
  canvas.save();
  // At this limit the 1 mm dots are 4 px apart; smaller paper drops them first and the 5 mm lines
  // below 10 px.
  if (bigSquare >= 20.0) {
    const double small = bigSquare * 0.2;
    const std::vector<int> rows = EcgPaper::linePositions(small, h);
    for (const int u : EcgPaper::linePositions(small, w))
      for (const int v : rows) canvas.fillRect(QRect(x0 + u, y0 + v, lineWidth, lineWidth), dotColor);
  }
  if (bigSquare >= 10.0) {
    QPen pen(lineColor);
    pen.setWidth(lineWidth);
    pen.setStyle(Qt::DotLine);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    std::vector<QLine> lines;
    for (const int u : EcgPaper::linePositions(bigSquare, w)) lines.emplace_back(x0 + u, y0, x0 + u, y0 + h);
    for (const int v : EcgPaper::linePositions(bigSquare, h)) lines.emplace_back(x0, y0 + v, x0 + w, y0 + v);
    canvas.drawLines(lines.data(), static_cast<int>(lines.size()));
  }
  canvas.restore();
}

void drawCalibrationPulse(QPainter& canvas, int x0, double x, double q, int baseline, double window,
                          int halfHeight) {
  // Written as a negation so that NaN is refused along with zero and negative steps, which would
  // never cross the window.
  if (!(q > 0.0)) return;
  const double samples = window / q;
  // The steps where the level changes: a window of 40 px with q = 2 has 20 steps, rising at step 5
  // and falling at step 15.
  const int up = static_cast<int>(window * 0.25 / q);
  const int down = static_cast<int>(window * 3 * 0.25 / q);
  int level = baseline + halfHeight;
  QPen dot(Qt::black);
  dot.setWidth(1);
  // The caller's pen draws the two vertical edges and is current again after each step; the level
  // itself is made of 1 px black dots.
  const QPen trace = canvas.pen();
  for (int j = 0; j < samples; ++j) {
    x += q;
    const int px = x0 + static_cast<int>(x);
    canvas.setPen(dot);
    canvas.drawPoint(px, level);
    canvas.setPen(trace);
    if (j == up) {
      canvas.drawLine(px, level, px, baseline - halfHeight);
      level = baseline - halfHeight;
    }
    if (j == down) {
      canvas.drawLine(px, level, px, baseline + halfHeight);
      level = baseline + halfHeight;
    }
  }
}

}  // namespace views
