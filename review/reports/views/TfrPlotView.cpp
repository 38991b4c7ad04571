/*
 * Draws paired x and y values on a ReportChart frame. The labels and axes come first without a
 * clip, as they reach outside the data area, then the data are drawn clipped to it. Without a pair
 * of values, or when the chart rejects the ranges, the view stays white.
 */
#include "TfrPlotView.h"

#include <QPainter>

#include <algorithm>

#include "ColorCode.h"
#include "ReportChart.h"
#include "ViewPainting.h"

void TfrPlotView::CustomDraw(QPainter& canvas) {
  SetViewFont(canvas);
  const QRect rect = pixelRect();
  canvas.fillRect(rect, Qt::white);
  const int n = static_cast<int>(std::min(xValues.size(), yValues.size()));
  if (n == 0) return;
  const int w = views::textWidth(canvas, "000.0");
  views::ReportChart chart(canvas, rect, w);
  if (!chart.setRanges(xMinimum, xMaximum, yMinimum, yMaximum)) return;
  canvas.save();
  chart.drawValueLabels(yInterval, rect.left() + views::textWidth(canvas, yFormat) / 4,
                        [this](double v) { return views::formatLabel(yFormat, v); });
  const int xLabelWidth = views::textWidth(canvas, xFormat);
  chart.drawXLabels(xInterval, 1.5 * xLabelWidth, xLabelWidth / 2,
                    [this](double v) { return views::formatLabel(xFormat, v); });
  chart.drawAxes();
  canvas.restore();
  canvas.save();
  canvas.setClipRect(chart.dataClip(), Qt::IntersectClip);
  const QColor ink = colorFromCode(color);
  canvas.setPen(QPen(ink, 1));
  if (style == 0) {
    const QRect plot = chart.dataClip();
    // One flag per pixel of the data area, so that values falling on the same pixel are drawn once
    // and the point list cannot outgrow the area.
    std::vector<bool> marked(static_cast<size_t>(plot.width()) * plot.height(), false);
    std::vector<QPoint> points;
    for (int i = 0; i < n; ++i) {
      const int x = chart.X(xValues[i]), y = chart.Y(yValues[i]);
      // Must come before the index is formed, since a point outside the area would address a wrong
      // flag or none.
      if (!plot.contains(x, y)) continue;
      // Row by row: in an area 100 pixels wide, a point 5 right and 2 down has index 205.
      const size_t at = static_cast<size_t>(y - plot.top()) * plot.width() + (x - plot.left());
      if (marked[at]) continue;
      marked[at] = true;
      points.emplace_back(x, y);
    }
    canvas.drawPoints(points.data(), static_cast<int>(points.size()));
  } else {
    chart.drawSeries(xValues, yValues, xMinimum, xMaximum, ink, 1, style != 1);
  }
  canvas.restore();
}
