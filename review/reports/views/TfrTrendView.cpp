#include "TfrTrendView.h"

#include <QPainter>

#include <algorithm>

#include "ColorCode.h"
#include "NumberSteps.h"
#include "ReportChart.h"
#include "TTrend.h"

void TfrTrendView::setData(double start, const TTrend* trend) {
  const int count = trend ? trend->getCount() : 0;
  takeTimes(start, trend, count);
  values.resize(count);
  for (int i = 0; i < count; ++i) values[i] = trend->getValue(i);
}

void TfrTrendView::chooseValueInterval(const views::ReportChart& chart) {
  valueInterval = roundUpToNiceStep(chart.lineHeight() * 1.5 / -chart.pixelsPerValue());
}

void TfrTrendView::drawData(QPainter& canvas, const views::ReportChart& chart) {
  const int n = static_cast<int>(std::min(times.size(), values.size()));
  if (n < 2) return;
  int i = 0;
  while (i < n - 1 && times[i + 1] < timeMinimum) ++i;
  if (i >= n - 1) return;
  canvas.setClipRect(chart.dataClip(), Qt::IntersectClip);
  const QColor ink = colorFromCode(color);
  const bool bars = barStyle != 0;
  QPen pen(ink);
  pen.setWidth(bars ? 1 : 2);
  canvas.setPen(pen);
  canvas.setBrush(bars ? QBrush(ink) : QBrush(Qt::NoBrush));
  const double onePixel = 1.0 / chart.pixelsPerX();
  const int zero = chart.Y(0.0);
  const auto stroke = [&](int x, int y0, int y1) {
    if (y0 == y1)
      canvas.drawPoint(x, y0);
    else
      canvas.drawLine(x, y0, x, y1);
  };
  while (i < n - 1 && times[i] < timeMaximum) {
    const int x = chart.X(times[i]);
    if (times[i + 1] - times[i] >= onePixel) {
      const int x1 = chart.X(times[i + 1]);
      if (bars) {
        canvas.fillRect(
            QRect(QPoint(x, zero), QPoint(x1, chart.Y(values[i]))).normalized().adjusted(0, 0, -1, -1), ink);
      } else {
        const int y = chart.Y(values[i]), y1 = chart.Y(values[i + 1]);
        if (x == x1 && y == y1)
          canvas.drawPoint(x, y);
        else
          canvas.drawLine(x, y, x1, y1);
      }
      ++i;
      continue;
    }
    double low = values[i], high = values[i];
    int k = i + 1;
    for (; k < n && times[k] - times[i] < onePixel; ++k) {
      if (values[k] > high)
        high = values[k];
      else if (values[k] < low)
        low = values[k];
    }
    if (bars) {
      stroke(x, zero, chart.Y(std::min(low, 0.0)));
      stroke(x, zero, chart.Y(std::max(high, 0.0)));
    } else {
      stroke(x, chart.Y(low), chart.Y(high));
    }
    i = k - 1;
  }
}
