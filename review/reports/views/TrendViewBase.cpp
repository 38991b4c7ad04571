/*
 * Paints the frame shared by the trend views: value labels, time labels and axes come first, then
 * the derived class draws its data over them. The two save and restore pairs keep the painter
 * changes of the frame and of the data apart.
 */
#include "TrendViewBase.h"

#include <QPainter>

#include "NumberSteps.h"
#include "ReportChart.h"
#include "TTrend.h"
#include "ViewPainting.h"

void TrendViewBase::takeTimes(double start, const TTrend* trend, int count) {
  times.resize(count);
  for (int i = 0; i < count; ++i) times[i] = daysFromSeconds(trend->getTime(i), start);
}

void TrendViewBase::CustomDraw(QPainter& canvas) {
  SetViewFont(canvas);
  const QRect rect = pixelRect();
  canvas.fillRect(rect, Qt::white);
  const int w = views::textWidth(canvas, "000.0");
  views::ReportChart chart(canvas, rect, w);
  if (!chart.setRanges(timeMinimum, timeMaximum, valueMinimum, valueMaximum)) return;
  canvas.save();
  // Runs after setRanges, whose scale an override reads, and before drawValueLabels, which uses
  // the interval.
  chooseValueInterval(chart);
  chart.drawValueLabels(valueInterval, rect.left() + w / 4,
                        [this](double v) { return formatFloat(numberFormat, v); });
  const int labelWidth = views::textWidth(canvas, "00:00:00");
  // Seconds covered by 1.3 label widths: a 50 px label at 13 px per second needs 5 s.
  const double seconds = labelWidth * 1.3 * secondsPerDay / chart.pixelsPerX();
  timeInterval = daysFromSeconds(timeStepSeconds(seconds));
  chart.drawXLabels(timeInterval, labelWidth * 1.3, labelWidth / 2, formatClockTime);
  chart.drawAxes();
  canvas.restore();
  canvas.save();
  drawData(canvas, chart);
  canvas.restore();
}
