/*
 * Draws one averaged beat across the full width of a view. setBeat copies the samples together
 * with the scale they need, and CustomDraw works only from that copy. The beat's duration fixes
 * the size of the ECG squares, the squares fix the height of a millivolt, and a baseline is then
 * chosen so that the polyline fits the box.
 */
#include "TfrSingleBeatView.h"

#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cstdint>

#include "ViewPainting.h"

void TfrSingleBeatView::setBeat(const double* beat, int count, int rate, int bits, double minimum,
                                double maximum, double scale) {
  // Two null pointers form an empty range, so a null beat or a count of 0 or less clears the
  // samples.
  samples.assign(beat && count > 0 ? beat : nullptr, beat && count > 0 ? beat + count : nullptr);
  samplingRate = rate;
  resolution = bits;
  rangeMinimum = minimum;
  rangeMaximum = maximum;
  amplitudeScale = scale;
}

void TfrSingleBeatView::CustomDraw(QPainter& canvas) {
  SetViewFont(canvas);
  const QRect rect = pixelRect();
  canvas.fillRect(rect, Qt::white);
  const int n = static_cast<int>(samples.size());
  // An empty beat leaves a white box; the test also protects the divisions by n and samplingRate
  // below.
  if (n == 0 || samplingRate <= 0 || rect.width() <= 0) return;
  const int x0 = rect.left(), y0 = rect.top(), w = rect.width();
  // Pixels in 0.2 s: 400 samples at 500 Hz last 0.8 s, so a box 800 px wide gets squares of 200
  // px.
  const double bigSquare = (w / (static_cast<double>(n) / samplingRate)) * 0.2;
  views::drawEcgGrid(canvas, x0, y0, w, rect.height(), bigSquare, lineWidthFor(0.1), Qt::black, Qt::black);
  const int p = static_cast<int>(2 * bigSquare);
  // Pixels per raw unit before the shift by resolution; a zero scale gives a flat line instead of
  // a division by zero.
  const double f = amplitudeScale != 0.0 ? p * (rangeMaximum - rangeMinimum) / amplitudeScale : 0.0;
  std::vector<int> up(n);
  for (int i = 0; i < n; ++i)
    up[i] = static_cast<int>(views::shiftDown(static_cast<std::int64_t>(f * samples[i]), resolution));
  // About the box's middle, moved as little as brings the beat's highest and lowest points
  // inside it; a beat taller than the box keeps its top (the R peaks) inside.
  const auto [lowest, highest] = std::minmax_element(up.begin(), up.end());
  const int h = rect.height(),
            margin = std::max(lineWidthFor(0.2), static_cast<int>(bigSquare / 10));  // 0.5 mm
  const int highestBaseline = y0 + margin + *highest;
  // With y0 = 0, h = 100, margin 2, highest 60 and lowest -10, the middle 50 would cut the top, so
  // the baseline becomes 62 and the peak lands on row 2.
  const int baseline = std::max(std::min(y0 + h / 2, y0 + h - margin + *lowest), highestBaseline);
  QPolygon trace;
  for (int i = 0; i < n; ++i)
    trace << QPoint(x0 + static_cast<int>(static_cast<std::int64_t>(i) * w / n), baseline - up[i]);
  canvas.save();
  canvas.setClipRect(rect, Qt::IntersectClip);
  QPen pen(Qt::black);
  pen.setWidth(lineWidthFor(0.2));
  canvas.setPen(pen);
  canvas.drawPolyline(trace);
  canvas.restore();
}
