#include "TrendSeries.h"

#include <algorithm>
#include <utility>

namespace {

// Walks the points in view as both styles do: a point with a successor at least one
// pixel later gives one step; a run of closer points collapses into one column.
template <typename Step, typename Run>
void walk(ITrendValues& values, const TrendScale& scale, Step step, Run run) {
  if (!scale.drawable()) return;
  const int n = values.getCount();
  if (n < 2) return;
  const double pixel = 1 / scale.pixelsPerDay();
  const TrendWindow& window = scale.window();
  int i = 0;
  while (i < n - 1 && values.getTime(i + 1) < window.start) ++i;
  if (i == n - 1) return;
  int j = i;
  double tj = values.getTime(j);
  while (j < n - 1 && tj < window.end) {
    int k = j + 1;
    double tk = values.getTime(k);
    if (tk - tj >= pixel) {
      step(tj, values.getValue(j), tk, values.getValue(k));
      j = k;
      tj = tk;
      continue;
    }
    double low = values.getValue(j), high = low;
    while (k < n && tk - tj < pixel) {
      const double v = values.getValue(k);
      if (v > high)
        high = v;
      else if (v < low)
        low = v;
      if (++k < n) tk = values.getTime(k);
    }
    run(tj, low, high);
    j = k - 1;
    tj = values.getTime(j);
  }
}

void addStroke(TrendStrokes& strokes, QPoint a, QPoint b) {
  if (a == b)
    strokes.pixels.push_back(a);
  else
    strokes.lines.emplace_back(a, b);
}

}  // namespace

TrendStrokes lineStrokes(ITrendValues& values, const TrendScale& scale) {
  TrendStrokes strokes;
  walk(
      values, scale,
      [&](double t1, double v1, double t2, double v2) {
        addStroke(strokes, {scale.column(t1), scale.row(v1)}, {scale.column(t2), scale.row(v2)});
      },
      [&](double t, double low, double high) {
        const int x = scale.column(t);
        addStroke(strokes, {x, scale.row(low)}, {x, scale.row(high)});
      });
  return strokes;
}

TrendStrokes barStrokes(ITrendValues& values, const TrendScale& scale) {
  TrendStrokes strokes;
  const int zero = scale.row(0.0);
  walk(
      values, scale,
      [&](double t1, double v1, double t2, double) {
        const int row = scale.row(v1);
        const int top = std::min(zero, row), bottom = std::max(zero, row);
        const int left = scale.column(t1), right = scale.column(t2);
        if (bottom > top && right > left) strokes.bars.emplace_back(left, top, right - left, bottom - top);
      },
      [&](double t, double low, double high) {
        const int x = scale.column(t);
        addStroke(strokes, {x, zero}, {x, scale.row(std::min(low, 0.0))});
        addStroke(strokes, {x, zero}, {x, scale.row(std::max(high, 0.0))});
      });
  return strokes;
}

std::vector<MinMaxMark> minMaxMarks(IMinMaxTrendValues& values, const TrendScale& scale) {
  std::vector<MinMaxMark> marks;
  if (!scale.drawable()) return marks;
  const int n = values.getCount();
  const TrendWindow& window = scale.window();
  int i = 0;
  while (i < n && values.getTime(i) < window.start) ++i;
  for (; i < n; ++i) {
    const double t = values.getTime(i);
    if (!(t < window.end)) break;
    marks.push_back({scale.column(t), scale.row(values.getLowValue(i)), scale.row(values.getHighValue(i))});
  }
  return marks;
}

ValueRange fittedRange(ITrendValues* values, double interval) {
  if (!values || values->getCount() < 1) return {-interval, interval};
  double low = values->getValue(0), high = low;
  for (int i = 1, n = values->getCount(); i < n; ++i) {
    const double v = values->getValue(i);
    if (v > high)
      high = v;
    else if (v < low)
      low = v;
  }
  return {low - interval, high + interval};
}

ValueRange fittedRange(IMinMaxTrendValues* values, double interval) {
  if (!values || values->getCount() < 1) return {-interval, interval};
  double low = std::min(values->getLowValue(0), values->getHighValue(0));
  double high = std::max(values->getLowValue(0), values->getHighValue(0));
  for (int i = 1, n = values->getCount(); i < n; ++i) {
    const double a = values->getLowValue(i), b = values->getHighValue(i);
    low = std::min({low, a, b});
    high = std::max({high, a, b});
  }
  return {low - interval, high + interval};
}
