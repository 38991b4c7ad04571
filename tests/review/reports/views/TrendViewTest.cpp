// Trend and min/max trend views: the grids they choose while drawing, the data walk over
// points closer than a pixel, bars about the zero line, and a short second trend.
#include <gtest/gtest.h>

#include <cmath>

#include "ClockTime.h"
#include "TfrMinMaxTrendView.h"
#include "TfrTrendView.h"
#include "ViewFixtures.h"

namespace {

constexpr QRgb red = qRgb(255, 0, 0);
constexpr long redCode = 0x0000FF;

// A trend view of 600 x 200 report units drawn at one pixel per unit.
template <typename View>
View chart(double minutes, double low, double high) {
  View view;
  place(view, 0, 0, 600, 200);
  view.setTimeLimits(0, daysFromSeconds(minutes * 60));
  view.setValueLimits(low, high);
  view.color = redCode;
  return view;
}

// Whether x is 1, 2 or 5 times a power of ten.
bool isLadderStep(double x) {
  const double mantissa = x / std::pow(10.0, std::floor(std::log10(x) + 1e-9));
  return std::abs(mantissa - 1) < 1e-6 || std::abs(mantissa - 2) < 1e-6 || std::abs(mantissa - 5) < 1e-6;
}

TEST(TrendView, DrawingChoosesValueAndTimeGridsForTheSpace) {
  struct Case {
    double low, high, minutes;
    double valueInterval;  // for 10 px text on a 184 px plot
    double timeSeconds;
  };
  for (const Case& c : {Case{0, 200, 20, 20, 300}, Case{0, 30000, 20, 5000, 300}, Case{-4, 4, 60, 1, 600},
                        Case{0, 20, 2, 2, 30}}) {
    auto view = chart<TfrTrendView>(c.minutes, c.low, c.high);
    view.setScaleInterval(daysFromSeconds(1), 1e-6);
    drawOnPage(view, 600, 200, 1.0);
    EXPECT_TRUE(isLadderStep(view.valueInterval)) << view.valueInterval;
    EXPECT_NEAR(view.valueInterval, c.valueInterval, 1e-9) << c.high;
    EXPECT_NEAR(secondsFromDays(view.timeInterval), c.timeSeconds, 1e-6) << c.minutes;
  }
}

TEST(TrendView, MinMaxViewKeepsItsValueIntervalAndLabelsInMultiplesOfIt) {
  auto view = chart<TfrMinMaxTrendView>(20, 0, 300);
  view.setScaleInterval(daysFromSeconds(60), 50);
  const QImage few = drawOnPage(view, 600, 200, 1.0);
  EXPECT_DOUBLE_EQ(view.valueInterval, 50);
  view.setValueLimits(0, 3000);  // 50 is too dense: the labels skip to a multiple of 50
  const QImage many = drawOnPage(view, 600, 200, 1.0);
  EXPECT_DOUBLE_EQ(view.valueInterval, 50);
  EXPECT_LT(inkIn(many, QRect(0, 0, 50, 190)), inkIn(few, QRect(0, 0, 50, 190)) * 2);
}

TEST(TrendView, OnePointIsDrawnAsAMark) {
  auto view = chart<TfrTrendView>(20, 0, 200);
  const TTrend one = trendOf({{60, 100}});
  view.setData(0, &one);
  const QImage image = drawOnPage(view, 600, 200, 1.0);
  EXPECT_GT(colorIn(image, image.rect(), red), 0);
  EXPECT_GT(inkIn(image, image.rect()), 0);
  const TTrend two = trendOf({{60, 100}, {600, 120}});
  view.setData(0, &two);
  EXPECT_GT(colorIn(drawOnPage(view, 600, 200, 1.0), QRect(0, 0, 600, 200), red), 0);
}

TEST(TrendView, PointsCloserThanAPixelBecomeOneStrokePerColumn) {
  auto view = chart<TfrTrendView>(20, -2, 2);
  TTrend dense;
  for (int i = 0; i < 120000; ++i) dense.add(i * 0.01, std::sin(i * 0.7));
  view.setData(0, &dense);
  const QImage image = drawOnPage(view, 600, 200, 1.0);
  // Every column of the plot holds a stroke from near -1 to near +1.
  int columns = 0;
  for (int x = 80; x < 590; ++x) columns += colorIn(image, QRect(x, 0, 1, 200), red) > 60 ? 1 : 0;
  EXPECT_EQ(columns, 510);
}

TEST(TrendView, BarsGrowFromTheZeroLineAndStayInThePlot) {
  auto view = chart<TfrTrendView>(20, -10, 10);
  view.barStyle = 1;
  const TTrend trend = trendOf({{0, -5}, {600, -5}, {1200, -5}});
  view.setData(0, &trend);
  const QImage image = drawOnPage(view, 600, 200, 1.0);
  const int zero = 92;  // the middle of the 184 px plot
  EXPECT_EQ(colorIn(image, QRect(0, 0, 600, zero - 1), red), 0);
  EXPECT_GT(colorIn(image, QRect(0, zero + 1, 600, 40), red), 1000);
  // A range above zero: the bars are cut at the plot's bottom.
  view.setValueLimits(-4, -1);
  const QImage clipped = drawOnPage(view, 600, 200, 1.0);
  EXPECT_EQ(colorIn(clipped, QRect(0, 186, 600, 14), red), 0);
  EXPECT_GT(colorIn(clipped, QRect(0, 0, 600, 186), red), 50000);
}

TEST(TrendView, MinMaxViewTakesAsManyPointsAsTheShorterTrend) {
  auto view = chart<TfrMinMaxTrendView>(20, 0, 300);
  view.setScaleInterval(daysFromSeconds(60), 50);
  const TTrend diastolic = trendOf({{60, 80}, {300, 85}, {600, 90}});
  const TTrend systolic = trendOf({{60, 120}, {300, 150}});
  view.setData(0, &diastolic, &systolic);
  EXPECT_EQ(view.times.size(), 2u);
  EXPECT_EQ(view.secondValues, (std::vector<double>{120, 150}));
  const QImage image = drawOnPage(view, 600, 200, 1.0);
  EXPECT_GT(colorIn(image, image.rect(), red), 0);
  view.setData(0, &diastolic, nullptr);
  EXPECT_TRUE(view.times.empty());
}

}  // namespace
