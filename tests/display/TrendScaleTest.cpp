/*
 * Checks the chart geometry as plain arithmetic, with no widget or painter. A TrendScale is built
 * from a picture size and a TrendWindow, and turns times and values into pixels, lays out grid
 * lines and tests clicks; static functions work out the panel layout and the window after a drag
 * or a keypad zoom. Most tests walk a table of cases, using round plot sizes such as 100 × 100 so
 * that a pixel is an easy share of the span.
 */
#include <gtest/gtest.h>

#include "ClockTime.h"
#include "TrendScale.h"

namespace {

TEST(TrendScaleTest, PanelAndPictureLayout) {
  EXPECT_EQ(TrendScale::paintBoxLeft(2), 4);
  EXPECT_EQ(TrendScale::paintBoxWidth(300, 2), 292);
  EXPECT_EQ(TrendScale::paintBoxHeight(200), 175);
  // 10 becomes 50 and then loses 8, giving 42; a height of 0 likewise becomes 50 and loses 25.
  EXPECT_EQ(TrendScale::paintBoxWidth(10, 2), 42);  // sides raised to 50 first
  EXPECT_EQ(TrendScale::paintBoxHeight(0), 25);

  const TrendScale scale(292, 175, {});
  EXPECT_EQ(scale.plot().left, 30);
  EXPECT_EQ(scale.plot().right, 292);
  EXPECT_EQ(scale.plot().bottom, 155);
  EXPECT_EQ(scale.valueBand().right, 30);
  EXPECT_EQ(scale.timeBand().top, 155);
  EXPECT_EQ(scale.timeBand().bottom, 175);
}

TEST(TrendScaleTest, MapsTimesAndValuesToPixels) {
  // 100 plot columns over 1 day, 100 plot rows over 10 units from -5.
  const TrendScale scale(130, 120, {0.0, 1.0, -5.0, 5.0});
  ASSERT_TRUE(scale.drawable());
  struct Case {
    double time;
    int column;
  };
  // The cases fit adding half a pixel and then truncating toward zero: 0.004 gives 0.9 and stays
  // at 30, while -0.2 gives -19.5, which becomes -19 and column 11. By the same rule the top value
  // 5 lands on row 1, not 0.
  for (const Case& c :
       {Case{0, 30}, Case{0.5, 80}, Case{1, 130}, Case{0.004, 30}, Case{0.005, 31}, Case{-0.2, 11}})
    EXPECT_EQ(scale.column(c.time), c.column) << c.time;
  struct RowCase {
    double value;
    int row;
  };
  // Rows truncate toward zero: -48.9 pixels above the bottom is row 52, not 51.
  for (const RowCase& c : {RowCase{-5, 100}, RowCase{5, 1}, RowCase{0, 51}, RowCase{0.04, 51},
                           RowCase{-0.06, 52}, RowCase{6, -9}})
    EXPECT_EQ(scale.row(c.value), c.row) << c.value;
  EXPECT_LT(scale.row(1e300), -9000000);  // far values stay within int
}

// Both spans must be positive, and the picture must exceed the 30 columns and 20 rows of the
// bands. 31 × 21 leaves a plot of a single pixel, which is enough.
TEST(TrendScaleTest, UndrawableWindowsAndPlots) {
  EXPECT_FALSE(TrendScale(292, 175, {1.0, 1.0, 0, 1}).drawable());
  EXPECT_FALSE(TrendScale(292, 175, {1.0, 0.5, 0, 1}).drawable());
  EXPECT_FALSE(TrendScale(292, 175, {0.0, 1.0, 1, 1}).drawable());
  EXPECT_FALSE(TrendScale(30, 175, {0.0, 1.0, 0, 1}).drawable());
  EXPECT_FALSE(TrendScale(292, 20, {0.0, 1.0, 0, 1}).drawable());
  EXPECT_TRUE(TrendScale(31, 21, {0.0, 1.0, 0, 1}).drawable());
}

TEST(TrendScaleTest, ValueGridStepsByTextLines) {
  // 100 plot rows: one 15-pixel text line spans 0.3 units over a span of 2, 1.0 over 6.67.
  struct Case {
    double span;
    double base, step;
  };
  // The base is the next 1, 2 or 5 times a power of ten above the span of a text line. For 7000 a
  // line covers 1050, so 2000; a line of 1.0 gives 2, not 1.
  for (const Case& c :
       {Case{2.0, 0.5, 0.5}, Case{100.0 / 15, 2, 2}, Case{7000, 2000, 2000}, Case{0.02, 0.005, 0.005}}) {
    const TrendScale scale(130, 120, {0, 1, -c.span / 2, c.span / 2});
    const double base = scale.autoValueBase(15);
    EXPECT_NEAR(base, c.base, 1e-12) << c.span;
    const TrendScale::Grid grid = scale.valueGrid(base, 15);
    EXPECT_NEAR(grid.step, c.step, 1e-12) << c.span;
    ASSERT_FALSE(grid.lines.empty());
    EXPECT_GE(grid.lines.front().at, -c.span / 2);
    // One step lower would fall outside the range, so the first line is the lowest multiple that
    // is still visible.
    EXPECT_LT(grid.lines.front().at - grid.step, -c.span / 2);
    for (const auto& line : grid.lines) EXPECT_GT(line.pixel, 0);
  }
}

TEST(TrendScaleTest, FixedIntervalValueGridUsesMultiplesOfTheInterval) {
  // Range [0, 300] on a plot 111 pixels high with 16-pixel text lines.
  const TrendScale scale(130, 131, {0, 1, 0, 300});
  EXPECT_DOUBLE_EQ(scale.valueGrid(50, 16).step, 50);
  // A text line covers 16 / 111 of 300, about 43.2. An interval of 50 clears that, but 20 needs
  // three steps, as 40 is still too small.
  EXPECT_DOUBLE_EQ(scale.valueGrid(20, 16).step, 60);
  EXPECT_TRUE(scale.valueGrid(0, 16).lines.empty());
  const auto lines = scale.valueGrid(50, 16).lines;
  ASSERT_EQ(lines.size(), 7u);  // 0 .. 300: the row of 300 is 1, below the band's top
  EXPECT_EQ(lines.front().pixel, 111);
}

TEST(TrendScaleTest, TimeGridClimbsTheLadder) {
  struct Case {
    double windowSeconds;
    int plotWidth, labelWidth;
    double baseSeconds, stepSeconds;
  };
  // The step has to outgrow a label: 54 of 260 pixels over 600 s is about 125 s, which leads to
  // 300 s.
  for (const Case& c : {Case{600, 260, 54, 300, 300}, Case{60, 260, 54, 30, 30},
                        Case{1200, 1000, 54, 300, 300}, Case{5, 1000, 54, 1, 1}}) {
    const TrendScale scale(30 + c.plotWidth, 100, {0, daysFromSeconds(c.windowSeconds), 0, 1});
    const TrendScale::Grid grid = scale.timeGrid(c.labelWidth);
    EXPECT_NEAR(grid.base * secondsPerDay, c.baseSeconds, 1e-6) << c.windowSeconds;
    EXPECT_NEAR(grid.step * secondsPerDay, c.stepSeconds, 1e-6) << c.windowSeconds;
  }
  // A day on 260 pixels: an hour is 10.8 pixels, narrower than a label, so the step is
  // the smallest multiple of an hour wider than the label.
  const TrendScale day(290, 100, {0, 1, 0, 1});
  EXPECT_NEAR(day.timeGrid(54).base * secondsPerDay, 3600, 1e-6);
  // 54 pixels stand for about 4.98 hours, so five hours, or 54.2 pixels, just clear the label.
  // Lines fall at 0, 5, 10, 15 and 20 hours.
  EXPECT_NEAR(day.timeGrid(54).step * secondsPerDay, 5 * 3600, 1e-6);
  const auto lines = day.timeGrid(54).lines;
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[1].pixel, 84);
}

TEST(TrendScaleTest, ClicksCountStrictlyInsideThePlot) {
  const TrendScale scale(130, 120, {0.0, 1.0, 0, 1});
  struct Case {
    int x, y;
    bool inside;
  };
  for (const Case& c : {Case{31, 1, true}, Case{30, 50, false}, Case{129, 99, true}, Case{130, 50, false},
                        Case{50, 0, false}, Case{50, 100, false}})
    EXPECT_EQ(scale.insidePlot(c.x, c.y), c.inside) << c.x << "," << c.y;
  EXPECT_DOUBLE_EQ(scale.timeAtColumn(80), 0.5);
}

TEST(TrendScaleTest, AxisDragScrollsOrZooms) {
  const TrendWindow window{10, 20, 0, 100};
  const TrendWindow up = TrendScale::dragged(window, TrendDrag::scroll, 0, -10, 200, 100);
  EXPECT_DOUBLE_EQ(up.minimum, -10);  // 10 / 100 of the span lower
  EXPECT_DOUBLE_EQ(up.maximum, 90);
  EXPECT_DOUBLE_EQ(up.start, 10);
  const TrendWindow right = TrendScale::dragged(window, TrendDrag::scroll, 20, 0, 200, 100);
  EXPECT_DOUBLE_EQ(right.start, 9);
  EXPECT_DOUBLE_EQ(right.end, 19);
  // Right and up both narrow the window when zooming. Each end moves by the full dragged share, a
  // tenth of the span here, so the length shrinks by a fifth.
  const TrendWindow narrower = TrendScale::dragged(window, TrendDrag::zoom, 20, -10, 200, 100);
  EXPECT_DOUBLE_EQ(narrower.start, 11);
  EXPECT_DOUBLE_EQ(narrower.end, 19);
  EXPECT_DOUBLE_EQ(narrower.minimum, 10);
  EXPECT_DOUBLE_EQ(narrower.maximum, 90);
}

TEST(TrendScaleTest, KeypadZoomAroundTheSelectionWithinLimits) {
  const double second = 1 / secondsPerDay;
  struct Case {
    TrendWindow window;
    double selected;
    bool plus;
    bool acts;
    double start, end;
  };
  // A selected time of 0 counts as none, and the window's middle is used. The limits apply to the
  // window before the zoom: 9.9 days may still grow to 14.85, while exactly 10 days or one second
  // is refused.
  for (const Case& c :
       {Case{{0, 1}, 0, true, true, 0.125, 0.875}, Case{{0, 1}, 0.25, true, true, -0.125, 0.625},
        Case{{0, 1}, 0, false, true, -0.25, 1.25}, Case{{0, 10}, 0, false, false, 0, 0},
        Case{{0, 9.9}, 0, false, true, 4.95 - 7.425, 4.95 + 7.425}, Case{{0, second}, 0, true, false, 0, 0},
        Case{{0, 1.01 * second}, 0, true, true, 0, 0}}) {
    const auto zoomed = TrendScale::keypadZoom(c.window, c.selected, c.plus);
    ASSERT_EQ(zoomed.has_value(), c.acts) << c.window.end;
    // A start of 0 in the table means that only whether the key acts is checked, as in the last
    // case.
    if (!zoomed || c.start == 0) continue;
    EXPECT_NEAR(zoomed->start, c.start, 1e-12);
    EXPECT_NEAR(zoomed->end, c.end, 1e-12);
  }
}

}  // namespace
