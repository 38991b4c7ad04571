/*
 * Copies two trends into parallel series and draws each pair as a vertical line with an open
 * circle at both ends. The times go through takeTimes with the same count, so that one index
 * addresses a time and its two values.
 */
#include "TfrMinMaxTrendView.h"

#include <QPainter>

#include <algorithm>

#include "ColorCode.h"
#include "ReportChart.h"
#include "ReportUnits.h"
#include "TTrend.h"
#include "ViewPainting.h"

void TfrMinMaxTrendView::setData(double start, const TTrend* first, const TTrend* second) {
  // A missing trend makes the count 0, which also empties both series left from an earlier call.
  const int count = first && second ? std::min(first->getCount(), second->getCount()) : 0;
  takeTimes(start, first, count);
  firstValues.resize(count);
  secondValues.resize(count);
  for (int i = 0; i < count; ++i) {
    firstValues[i] = first->getValue(i);
    secondValues[i] = second->getValue(i);
  }
}

void TfrMinMaxTrendView::drawData(QPainter& canvas, const views::ReportChart& chart) {
  if (barStyle != 0) return;
  // The series are public and can differ in length, so the shortest one bounds the loop.
  const size_t n = std::min({times.size(), firstValues.size(), secondValues.size()});
  QPen pen(colorFromCode(color));
  pen.setWidth(1);
  canvas.setPen(pen);
  canvas.setBrush(Qt::NoBrush);
  const int r = views::roundPixel(ScaleX * 0.5 * report_units::unitsPerMm);  // half a millimetre
  size_t i = 0;
  while (i < n && times[i] < timeMinimum) ++i;
  // Stops at the first time at or past the maximum, so the times must be in ascending order; a
  // point exactly on the maximum is left out.
  for (; i < n && times[i] < timeMaximum; ++i) {
    const int x = chart.X(times[i]);
    const int low = chart.Y(firstValues[i]), high = chart.Y(secondValues[i]);
    canvas.drawLine(x, low, x, high);
    canvas.drawEllipse(QPoint(x, low), r, r);
    canvas.drawEllipse(QPoint(x, high), r, r);
  }
}
