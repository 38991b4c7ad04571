/*
 * Paints the bins as adjoining bars over a dotted, labelled value grid, with the base line drawn
 * last so that it stays on top. Bar heights and colours are both relative to the fullest bin, so
 * the picture shows proportions and not absolute counts. Without a positive count, value range or
 * label interval only the white background appears.
 */
#include "TfrHistogramView.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ColorCode.h"
#include "NumberSteps.h"
#include "ReportChart.h"
#include "ViewPainting.h"

void TfrHistogramView::CustomDraw(QPainter& canvas) {
  SetViewFont(canvas);
  const QRect rect = pixelRect();
  canvas.fillRect(canvas.hasClipping() ? canvas.clipBoundingRect().toAlignedRect() : rect, Qt::white);
  const int bins = static_cast<int>(counts.size());
  const int largest = bins > 0 ? *std::max_element(counts.begin(), counts.end()) : 0;
  if (largest <= 0 || !(maximum - minimum > 0.0) || !(labelInterval > 0.0)) return;
  const int x0 = rect.left(), y0 = rect.top(), w = rect.width();
  const int labelW = static_cast<int>(1.5 * views::textWidth(canvas, numberFormat));
  const int h = static_cast<int>(1.5 * views::textHeight(canvas));
  const int bottom = y0 + rect.height() - h;
  if (w <= 0 || bottom <= y0) return;
  canvas.save();
  QPen dotted(Qt::black);
  dotted.setStyle(Qt::DotLine);
  canvas.setPen(dotted);
  canvas.setBrush(Qt::NoBrush);
  const double perUnit = w / (maximum - minimum);
  // Widens the interval to the first multiple that spans more than a label: with 40 pixel labels
  // and 20 pixels per interval of 0.1, trunc(2) + 1 gives a step of 0.3, or 60 pixels.
  const double step = (std::trunc(labelW / (perUnit * labelInterval)) + 1) * labelInterval;
  const double first = views::ReportChart::firstLabel(minimum, step);
  // Each value is computed from `first`, so rounding errors do not add up; the bound ends the loop
  // even when the step is tiny against the range.
  for (int k = 0; k < 10000; ++k) {
    const double v = first + k * step;
    const int x = x0 + views::roundPixel((v - minimum) * perUnit);
    if (x >= x0 + w) break;
    canvas.drawLine(x, y0, x, bottom + 5);
    views::textOut(canvas, x - labelW / 2, y0 + rect.height() - (3 * h) / 4, formatFloat(numberFormat, v));
  }
  const QColor full = colorFromCode(color);
  const double plotHeight = bottom - y0;
  for (int i = 0; i < bins; ++i) {
    const double ratio = static_cast<double>(counts[i]) / largest;
    // Runs from half of each colour component to the full one: 200 gives 150 at half the largest
    // count and 200 at the largest.
    const auto blend = [ratio](int c) { return static_cast<int>((c >> 1) + ratio * (c - (c >> 1))); };
    const QColor ink(blend(full.red()), blend(full.green()), blend(full.blue()));
    const int left = x0 + static_cast<int>(static_cast<double>(i) * w / bins);
    // A bar's right edge is the next bar's left edge, so rounding leaves no gaps: 100 pixels in 3
    // bins split at 33 and 66.
    const int right = x0 + static_cast<int>(static_cast<double>(i + 1) * w / bins);
    // Dividing by one more than the largest count keeps the fullest bar below the top: a largest
    // count of 4 fills 80 of 100 pixels.
    const int height = static_cast<int>(counts[i] * (plotHeight / (largest + 1)));
    canvas.fillRect(QRect(QPoint(left, bottom - height), QPoint(right - 1, bottom - 1)), ink);
  }
  QPen axis(Qt::black);
  axis.setWidth(2);
  canvas.setPen(axis);
  canvas.drawLine(x0, bottom, x0 + w, bottom);
  canvas.restore();
}
