/*
 * Turns trend points into pixel shapes and finds the value range that fits them. For both drawing
 * styles one walk visits the points in view and reports either a step to a later point or a run
 * squeezed into one column; the line and bar functions differ in the shapes they make of these.
 * Bars are then merged into polygons for filling. Points must come in ascending time. Strokes may
 * reach beyond the plot, where the painter's clip cuts them.
 */
#include "TrendSeries.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace {

// Walks the points in view as both styles do: a point with a successor at least one
// pixel later gives one step; a run of closer points collapses into one column.
template <typename Step, typename Run>
void walk(ITrendValues& values, const TrendScale& scale, Step step, Run run) {
  if (!scale.drawable()) return;
  const int n = values.getCount();
  const TrendWindow& window = scale.window();
  if (n == 1) {  // a single value (one pressure entered) is one column
    const double t = values.getTime(0);
    if (t >= window.start && t < window.end) run(t, values.getValue(0), values.getValue(0));
  }
  if (n < 2) return;
  const double pixel = 1 / scale.pixelsPerDay();
  int i = 0;
  while (i < n - 1 && values.getTime(i + 1) < window.start) ++i;
  // i is now the last point before the window, or the first point of all, so a line can enter from
  // the left edge. If it is the final point, nothing is in view.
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
    // The run's last point starts the next step, which keeps the trend joined. With a pixel of 1
    // and times 0, 0.3, 0.6 and 2, the run covers three points and the next step goes from 0.6 to
    // 2.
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

TrendStrokes lineStrokes(ITrendValues& values, const TrendScale& scale, double longestJoin) {
  TrendStrokes strokes;
  walk(
      values, scale,
      [&](double t1, double v1, double t2, double v2) {
        const QPoint a(scale.column(t1), scale.row(v1)), b(scale.column(t2), scale.row(v2));
        if (t2 - t1 <= longestJoin) {
          addStroke(strokes, a, b);
        } else {
          // Past the limit both ends are kept as single pixels, so a point between two gaps still
          // shows.
          addStroke(strokes, a, a);
          addStroke(strokes, b, b);
        }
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
        // A value holds until the next point's time, so the second value is not needed and the
        // final point only ends the bar before it.
        const int left = scale.column(t1), right = scale.column(t2);
        if (bottom > top && right > left) strokes.bars.emplace_back(left, top, right - left, bottom - top);
      },
      [&](double t, double low, double high) {
        // Strokes from the zero row to the lowest and to the highest value, both included.
        const int top = scale.row(std::max(high, 0.0)), bottom = scale.row(std::min(low, 0.0));
        strokes.bars.emplace_back(scale.column(t), top, 1, bottom - top + 1);
      });
  return strokes;
}

// Unites the bars column by column, since parts overlapping within one polygon would cancel out
// under the odd-even fill. One top and one bottom are enough for a column because the bars from
// barStrokes all meet at the zero row.
std::vector<QPolygon> barBands(const std::vector<QRect>& bars, int left, int right) {
  std::vector<QPolygon> bands;
  if (right <= left) return bands;
  const int width = right - left;
  // A column without a bar keeps these extremes, so its top is not above its bottom and the loop
  // below treats it as a gap.
  std::vector<int> tops(width, std::numeric_limits<int>::max()),
      bottoms(width, std::numeric_limits<int>::min());
  for (const QRect& bar : bars) {
    const int from = std::max(bar.left(), left) - left, to = std::min(bar.left() + bar.width(), right) - left;
    for (int x = from; x < to; ++x) {
      tops[x] = std::min(tops[x], bar.top());
      bottoms[x] = std::max(bottoms[x], bar.top() + bar.height());
    }
  }
  // Along the tops left to right, back along the bottoms; columns alike share corners.
  QPolygon upper, lower;
  const auto close = [&] {
    if (upper.isEmpty()) return;
    std::reverse(lower.begin(), lower.end());
    bands.push_back(upper + lower);
    upper.clear();
    lower.clear();
  };
  for (int x = 0; x < width; ++x) {
    if (tops[x] >= bottoms[x]) {
      close();
      continue;
    }
    // Equal neighbours only push the last corners right: columns 5 to 7 with top 40 and bottom 78
    // become (5,40), (8,40), (8,78), (5,78).
    if (!upper.isEmpty() && upper.last().y() == tops[x] && lower.last().y() == bottoms[x]) {
      upper.last().rx() = left + x + 1;
      lower.last().rx() = left + x + 1;
      continue;
    }
    upper << QPoint(left + x, tops[x]) << QPoint(left + x + 1, tops[x]);
    lower << QPoint(left + x, bottoms[x]) << QPoint(left + x + 1, bottoms[x]);
  }
  // A band that reaches the right edge has met no gap to close it.
  close();
  return bands;
}

std::vector<MinMaxMark> minMaxMarks(IMinMaxTrendValues& values, const TrendScale& scale) {
  std::vector<MinMaxMark> marks;
  if (!scale.drawable()) return marks;
  const int n = values.getCount();
  const TrendWindow& window = scale.window();
  int i = 0;
  while (i < n && values.getTime(i) < window.start) ++i;
  // Marks are not joined, so unlike walk this starts at the first point inside the window. The
  // first time at or past the end stops it, which relies on ascending times.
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
  // The margin also gives constant data a height: 5 throughout with an interval of 1 becomes 4 to
  // 6.
  return {low - interval, high + interval};
}

ValueRange fittedRange(IMinMaxTrendValues* values, double interval) {
  if (!values || values->getCount() < 1) return {-interval, interval};
  // Either of a point's two values may be the larger, so both count towards both bounds.
  double low = std::min(values->getLowValue(0), values->getHighValue(0));
  double high = std::max(values->getLowValue(0), values->getHighValue(0));
  for (int i = 1, n = values->getCount(); i < n; ++i) {
    const double a = values->getLowValue(i), b = values->getHighValue(i);
    low = std::min({low, a, b});
    high = std::max({high, a, b});
  }
  return {low - interval, high + interval};
}
