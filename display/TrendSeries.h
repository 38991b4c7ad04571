#pragma once
// What the trend charts draw of their points, without a widget: the line and bar strokes
// of a trend (runs of points closer than one pixel collapse into one vertical stroke),
// the marks of a minimum/maximum series, the point a time selects, and the value range
// that fits the data.
#include <QLine>
#include <QPoint>
#include <QPolygon>
#include <QRect>

#include <limits>
#include <vector>

#include "IMinMaxTrendValues.h"
#include "ITrendValues.h"
#include "TrendScale.h"

struct TrendStrokes {
  std::vector<QLine> lines;    // both ends drawn
  std::vector<QPoint> pixels;  // strokes whose ends fall on one pixel
  std::vector<QRect> bars;     // filled, right and bottom edges excluded
};

// One point of a minimum/maximum series: a stroke between the rows of its two values.
struct MinMaxMark {
  int x, y1, y2;
};

struct ValueRange {
  double minimum, maximum;
};

// Two points of the heart-rate trend farther apart than this (days) are not joined: the
// rate was unknown between them (noise), and a gap shows it.
constexpr double heartRateLongestJoin = 5.0 / 86400.0;

// Nothing unless the scale is drawable and at least one point follows the first in view.
// Points farther apart than `longestJoin` (days) are not joined: each end is a pixel.
TrendStrokes lineStrokes(ITrendValues& values, const TrendScale& scale,
                         double longestJoin = std::numeric_limits<double>::infinity());
// Bars from the zero row to each value, in drawing order; a collapsed run is a column
// from 0 to its extremes.
TrendStrokes barStrokes(ITrendValues& values, const TrendScale& scale);
// The union of bars within columns [left, right) as outlines to fill, one per run of
// adjacent columns. Every bar touches or holds the zero row, so each column's part of the
// union is one span from its highest top to its lowest bottom.
std::vector<QPolygon> barBands(const std::vector<QRect>& bars, int left, int right);
// Every point from the first at or after the window start to the last before its end.
std::vector<MinMaxMark> minMaxMarks(IMinMaxTrendValues& values, const TrendScale& scale);

// Binary search: the last point whose time is not later than t, or 0 when all are later.
// count must be above 0.
template <typename TimeOf>
int pointAtOrBefore(int count, double t, TimeOf timeOf) {
  int low = 0, high = count - 1;
  if (timeOf(0) > t) return 0;
  while (low < high) {
    const int mid = low + (high - low + 1) / 2;
    if (timeOf(mid) <= t)
      low = mid;
    else
      high = mid - 1;
  }
  return low;
}

// [lowest − interval, highest + interval]; [−interval, interval] without points.
ValueRange fittedRange(ITrendValues* values, double interval);
// The lowest and highest of both values of every point, so the range never inverts.
ValueRange fittedRange(IMinMaxTrendValues* values, double interval);
