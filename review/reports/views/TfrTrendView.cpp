/*
 * Copies a trend's points into times and values of equal length, then draws them as a line or bars
 * on the chart that the base class prepares.
 */
#include "TfrTrendView.h"

#include <QPainter>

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
  // The minus makes the downward pixel scale positive: lines of 20 px at -3 px per unit ask for 30
  // / 3 = 10 units.
  valueInterval = roundUpToNiceStep(chart.lineHeight() * 1.5 / -chart.pixelsPerValue());
}

void TfrTrendView::drawData(QPainter&, const views::ReportChart& chart) {
  chart.drawSeries(times, values, timeMinimum, timeMaximum, colorFromCode(color), barStyle != 0 ? 1 : 2,
                   barStyle != 0, longestJoin);
}
