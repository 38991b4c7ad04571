/*
 * Draws one lead's averaged beat into a box with a caller's QPainter. draw lays down the frame,
 * the reference trace, the current trace, the calipers and then the texts, so later items cover
 * earlier ones. Both traces go through drawTrace, which maps samples with x and y. The baseline
 * offset belongs to the caller and is passed by reference, so the value chosen here lasts into the
 * next draw.
 */
#include "AveragedBeatPainter.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>
#include <cstdio>

#include "ColorCode.h"

namespace {
constexpr long referenceColor = 0x8000;
constexpr long caliperColor = 8421504;
}  // namespace

// The shift divides by 2^bits, turning stored units into a fraction of the range. With plotWidth
// 200 the scale is 100 pixels per mV; range 10, bits 12 and value 410 give 410000 >> 12 = 100, so
// the point lies 100 rows above the baseline.
int AveragedBeatPainter::y(double value, int top, int plotWidth, int baselineOffset) const {
  const double pixelsPerMillivolt = 2 * 0.2 * plotWidth / 0.8;
  const auto scaled = static_cast<long long>(std::trunc(pixelsPerMillivolt * range * value));
  return baselineOffset + top + 5 - static_cast<int>(scaled >> bits);
}

void AveragedBeatPainter::drawTrace(QPainter& painter, const QRect& box, const std::vector<double>& values,
                                    int n, int baselineOffset) const {
  const int plotWidth = box.width() - 10;
  QPolygon line;
  // n is the current beat's length for both traces, which keeps their columns aligned; a shorter
  // vector just ends early.
  for (int i = 0; i < n && i < static_cast<int>(values.size()); ++i)
    line << QPoint(x(i, n, box.left(), plotWidth), y(values[i], box.top(), plotWidth, baselineOffset));
  painter.drawPolyline(line);
}

void AveragedBeatPainter::draw(QPainter& painter, const QRect& box, const Beat& beat,
                               int& baselineOffset) const {
  painter.save();
  painter.setClipRect(box);
  painter.setBrush(Qt::white);
  painter.setPen(Qt::black);
  painter.drawRoundedRect(
      QRect(QPoint(box.left() + 1, box.top() + 1), QPoint(box.right() - 1, box.bottom() - 1)), 3, 3);
  const int plotWidth = box.width() - 10;
  const int plotHeight = box.height() - 10;
  // 0 means "not placed yet", so an offset stepped back to exactly 0 is centred again.
  if (baselineOffset == 0) baselineOffset = plotHeight / 2;
  const int n = static_cast<int>(beat.current.size());
  if (n > 0) {
    if (!beat.reference.empty()) {
      painter.setPen(colorFromCode(referenceColor));
      drawTrace(painter, box, beat.reference, n, baselineOffset);
    }
    painter.setPen(Qt::black);
    drawTrace(painter, box, beat.current, n, baselineOffset);
    if (beat.calipers) {
      painter.setPen(colorFromCode(caliperColor));
      for (const int offset : *beat.calipers) {
        // Adding the fiducial point turns the offset back into a sample index: offset -20,
        // fiducial 100, n 400, plotWidth 200 and left 0 give 80 * 200 / 400 + 5 = column 45.
        const int column = (offset + beat.fiducial) * plotWidth / n + box.left() + 5;
        painter.drawLine(column, box.top() + 5, column, box.top() + box.height() - 5);
      }
    }
  }
  painter.setPen(Qt::black);
  const int textTop = box.top() + 4 + painter.fontMetrics().ascent();
  if (beat.stLevel) {
    char text[32];
    std::snprintf(text, sizeof text, "ST:%5.3f", *beat.stLevel);
    painter.drawText(box.left() + plotWidth - 50, textTop, QString::fromLatin1(text));
  }
  painter.drawText(box.left() + 4, textTop, QString::fromStdString(beat.name));
  painter.restore();
}
