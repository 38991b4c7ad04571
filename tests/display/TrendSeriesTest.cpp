#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "ChartTestSupport.h"
#include "TrendSeries.h"

namespace {

// 100 plot columns over 100 days and 100 rows over [-50, 50]: one column per day, one row
// per unit; rows truncate toward zero, so the zero row is 51.
const TrendScale scale(130, 120, {0, 100, -50, 50});

VectorTrend trend(std::vector<double> times, std::vector<double> values) {
  VectorTrend t;
  t.times = std::move(times);
  t.values = std::move(values);
  return t;
}

TEST(TrendSeriesTest, NothingWithoutAPointInView) {
  for (VectorTrend t : {trend({}, {}), trend({-10}, {5}), trend({-30, -20, -10}, {1, 2, 3})}) {
    EXPECT_TRUE(lineStrokes(t, scale).lines.empty());
    EXPECT_TRUE(lineStrokes(t, scale).pixels.empty());
    EXPECT_TRUE(barStrokes(t, scale).bars.empty());
  }
  VectorTrend t = trend({10, 20}, {1, 2});
  EXPECT_TRUE(lineStrokes(t, TrendScale(130, 120, {0, 0, -50, 50})).lines.empty());
}

// A trend of one value (a single pressure entered) shows it: a pixel, or a bar from zero.
TEST(TrendSeriesTest, ASingleValueIsOneColumn) {
  VectorTrend t = trend({10}, {5});
  EXPECT_EQ(lineStrokes(t, scale).pixels.size(), 1u);
  ASSERT_EQ(barStrokes(t, scale).bars.size(), 1u);
  EXPECT_EQ(barStrokes(t, scale).bars[0].height(), 6);  // rows 46 to 51, both included
}

TEST(TrendSeriesTest, LineSegmentsFromTheLastPointBeforeTheWindow) {
  VectorTrend t = trend({-40, -10, 30, 60, 150}, {0, 10, 20, 30, 40});
  const TrendStrokes strokes = lineStrokes(t, scale);
  ASSERT_EQ(strokes.lines.size(), 3u);  // -10..30, 30..60, 60..150; the clip cuts the ends
  EXPECT_EQ(strokes.lines[0], QLine(21, 41, 60, 31));
  EXPECT_EQ(strokes.lines[2], QLine(90, 21, 180, 11));
}

// Points farther apart than the longest join (the heart rate unknown between them) are
// left unjoined: a gap, each end a pixel, instead of a line across it.
TEST(TrendSeriesTest, ALineBreaksWherePointsAreFartherApartThanTheLongestJoin) {
  VectorTrend t = trend({10, 14, 30, 34, 60}, {0, 10, 20, 30, 40});
  const TrendStrokes strokes = lineStrokes(t, scale, 5);
  EXPECT_EQ(strokes.lines, (std::vector<QLine>{QLine(40, 51, 44, 41), QLine(60, 31, 64, 21)}));
  EXPECT_EQ(strokes.pixels, (std::vector<QPoint>{{44, 41}, {60, 31}, {64, 21}, {90, 11}}));
  EXPECT_EQ(lineStrokes(t, scale).lines.size(), 4u);  // joined without a limit
}

TEST(TrendSeriesTest, PointsWithinAPixelCollapseIntoOneStroke) {
  // A thousand points within the column of day 10, then one in column 20.
  VectorTrend t;
  for (int i = 0; i < 1000; ++i) {
    t.times.push_back(10 + i * 0.0009);
    t.values.push_back(i == 500 ? 30 : i == 700 ? -20 : 0);
  }
  t.times.push_back(20);
  t.values.push_back(5);
  const TrendStrokes strokes = lineStrokes(t, scale);
  ASSERT_EQ(strokes.lines.size(), 2u);
  EXPECT_EQ(strokes.lines[0], QLine(40, 71, 40, 21));  // from the lowest to the highest value
  EXPECT_EQ(strokes.lines[1], QLine(41, 51, 50, 46));  // the last of the run to the next point
  VectorTrend flat = trend({10, 10.5, 20}, {3, 3, 3});
  EXPECT_EQ(lineStrokes(flat, scale).pixels, std::vector<QPoint>{QPoint(40, 48)});
}

TEST(TrendSeriesTest, BarsStandOnTheZeroRowOnBothSides) {
  VectorTrend t = trend({10, 20, 30, 40}, {20, -10, 0, 7});
  const TrendStrokes strokes = barStrokes(t, scale);
  ASSERT_EQ(strokes.bars.size(), 2u);  // the zero value has no height, the last point no bar
  EXPECT_EQ(strokes.bars[0], QRect(40, 31, 10, 20));
  EXPECT_EQ(strokes.bars[1], QRect(50, 51, 10, 10));
  // A run within one pixel spans from zero to its extremes, zero included.
  VectorTrend run = trend({10, 10.3, 10.6, 20}, {4, 9, 6, 1});
  const TrendStrokes runStrokes = barStrokes(run, scale);
  ASSERT_EQ(runStrokes.bars.size(), 2u);
  EXPECT_EQ(runStrokes.bars[0], QRect(40, 42, 1, 10));  // rows 42 (9) to 51 (0)
  EXPECT_EQ(runStrokes.bars[1], QRect(41, 45, 9, 6));   // from the run's last point
  VectorTrend across = trend({10, 10.3, 10.6, 20}, {4, -3, 6, 1});
  EXPECT_EQ(barStrokes(across, scale).bars[0], QRect(40, 45, 1, 10));
  // A zero row below the plot: the bars reach it and the clip cuts them.
  VectorTrend high = trend({10, 20}, {80, 90});
  const TrendStrokes above = barStrokes(high, TrendScale(130, 120, {0, 100, 60, 100}));
  ASSERT_EQ(above.bars.size(), 1u);
  EXPECT_EQ(above.bars[0].bottom(), 249);
}

TEST(TrendSeriesTest, BarBandsFillExactlyThePixelsOfTheBars) {
  // Bars on both sides of zero, a collapsed run across zero, overlaps, a gap, and bars
  // reaching beyond the columns kept.
  VectorTrend t;
  for (int i = 0; i < 60; ++i) {
    t.times.push_back(-5 + i * (i % 5 == 0 ? 1.7 : 0.45) + (i > 40 ? 30 : 0));
    t.values.push_back(30 * std::sin(i * 0.4) + (i % 3) * 4);
  }
  std::sort(t.times.begin(), t.times.end());
  const TrendStrokes strokes = barStrokes(t, scale);
  ASSERT_GT(strokes.bars.size(), 20u);
  const auto paint = [](const std::function<void(QPainter&)>& draw) {
    QImage image(200, 140, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.setClipRect(30, 0, 100, 100);
    draw(painter);
    return image;
  };
  const QImage rects = paint([&](QPainter& p) {
    for (const QRect& bar : strokes.bars) p.fillRect(bar, Qt::black);
  });
  const std::vector<QPolygon> bands = barBands(strokes.bars, 30, 130);
  const QImage filled = paint([&](QPainter& p) {
    for (const QPolygon& band : bands) p.drawPolygon(band, Qt::OddEvenFill);
  });
  EXPECT_EQ(filled, rects);
  EXPECT_LT(bands.size(), 5u);
  EXPECT_TRUE(barBands(strokes.bars, 30, 30).empty());
}

TEST(TrendSeriesTest, MinMaxMarksFromTheWindowStartToBeforeItsEnd) {
  VectorMinMaxTrend t;
  t.times = {-5, 0, 50, 100};
  t.lows = {1, 120, 130, 140};
  t.highs = {1, 80, 85, 90};
  const TrendScale pressure(130, 120, {0, 100, 0, 200});
  const auto marks = minMaxMarks(t, pressure);
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0].x, 30);
  EXPECT_EQ(marks[0].y1, 41);
  EXPECT_EQ(marks[0].y2, 61);
  EXPECT_EQ(marks[1].x, 80);
}

TEST(TrendSeriesTest, SelectionFindsThePointAtOrBefore) {
  const std::vector<double> times = {1, 2, 4, 8};
  const auto find = [&](double t) {
    return pointAtOrBefore(int(times.size()), t, [&](int i) { return times[i]; });
  };
  struct Case {
    double t;
    int point;
  };
  for (const Case& c :
       {Case{0, 0}, Case{1, 0}, Case{3, 1}, Case{4, 2}, Case{7.9, 2}, Case{8, 3}, Case{100, 3}})
    EXPECT_EQ(find(c.t), c.point) << c.t;
  EXPECT_EQ(pointAtOrBefore(1, 0.5, [](int) { return 1.0; }), 0);
}

TEST(TrendSeriesTest, FittedRangesNeverInvert) {
  VectorTrend t = trend({1, 2, 3}, {3, 7, 5});
  const ValueRange r = fittedRange(&t, 1);
  EXPECT_DOUBLE_EQ(r.minimum, 2);
  EXPECT_DOUBLE_EQ(r.maximum, 8);
  const ValueRange none = fittedRange(static_cast<ITrendValues*>(nullptr), 2.5);
  EXPECT_DOUBLE_EQ(none.minimum, -2.5);
  EXPECT_DOUBLE_EQ(none.maximum, 2.5);

  // Systolic first and diastolic second, or the other way round: the same range.
  VectorMinMaxTrend pressure;
  pressure.times = {1, 2, 3};
  pressure.lows = {130, 150, 140};
  pressure.highs = {85, 90, 70};
  for (int swap = 0; swap < 2; ++swap) {
    const ValueRange p = fittedRange(&pressure, 10);
    EXPECT_DOUBLE_EQ(p.minimum, 60) << swap;
    EXPECT_DOUBLE_EQ(p.maximum, 160) << swap;
    std::swap(pressure.lows, pressure.highs);
  }
}

}  // namespace
