/*
 * Drives the two trend chart widgets through their setters and through mouse and key events, then
 * checks selection events, window limits and drawn pixels. A test hands a chart the address of a
 * trend, sets a time window and usually a value range, has it redrawn and reads the result back
 * from bitmap() and window(). Times are in days, so seconds pass through daysFromSeconds. Mouse
 * positions are in widget coordinates, while bitmap() pixels count from the paint box, an offset
 * of (4, 20). Many expected numbers rest on the 292 × 175 picture and shift with the layout.
 */
#include <QLocale>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include "ChartTestSupport.h"
#include "ClockTime.h"
#include "TMinMaxTrendGraphic.h"
#include "TTrendGraphic.h"

namespace {

// A 300 × 200 chart (paint box 292 × 175 at (4, 20); plot 262 × 155 at x 30) over a
// 10-minute heart-rate trend, one point every 10 s.
class TrendChartTest : public ::testing::Test {
 protected:
  // Runs before the first fixture object is built. The chart member is a QWidget, and Qt needs an
  // application object to exist before one is constructed.
  static void SetUpTestSuite() { testApplication(); }
  void SetUp() override {
    // Both ends are included, giving 61 points. The value names its point: the one at 10 * i
    // seconds holds 80 + i, so 82 can only be the point at 20 s.
    for (int i = 0; i <= 60; ++i) {
      heartRate.times.push_back(daysFromSeconds(10.0 * i));
      heartRate.values.push_back(80 + i);
    }
    chart.OnSelectTime = [this](QWidget* sender) {
      ++selections;
      EXPECT_EQ(sender, &chart);
    };
  }

  void showTenMinutes() {
    chart.setValues(&heartRate);
    chart.setTimeLimits(0, daysFromSeconds(600));
    chart.setValueLimits(60, 160);
    chart.updateGraphic();
  }

  // A point of the plot in widget coordinates.
  static QPoint inPlot(int x, int y) { return QPoint(4 + 30 + x, 20 + y); }

  // Declared before the chart, so it is destroyed after it and the address given to setValues
  // stays valid for the chart's whole life.
  VectorTrend heartRate;
  TTrendGraphic chart;
  int selections = 0;
};

TEST_F(TrendChartTest, NewChartShowsNothingUntilItHasAWindow) {
  EXPECT_EQ(chart.bitmap().size(), QSize(292, 175));
  chart.setValues(&heartRate);
  EXPECT_EQ(inkIn(chart.bitmap(), chart.bitmap().rect()), 0);
  // Only the time window is set here. Ink in the value band therefore also shows that a new chart
  // starts with a value range it can draw.
  chart.setTimeLimits(0, daysFromSeconds(600));
  chart.updateGraphic();
  EXPECT_GT(inkIn(chart.bitmap(), QRect(0, 0, 30, 155)), 0);     // value band
  EXPECT_GT(inkIn(chart.bitmap(), QRect(30, 155, 262, 20)), 0);  // time band
}

TEST_F(TrendChartTest, WithoutPointsTheAxesStayAndSelectionDoesNothing) {
  chart.setTimeLimits(0, daysFromSeconds(600));
  chart.updateGraphic();
  EXPECT_GT(inkIn(chart.bitmap(), QRect(0, 0, 30, 155)), 0);
  // 0.001 days is 86.4 s, inside the window, so the missing points are the only reason that no
  // event fires.
  chart.setSelectedTime(0.001);
  EXPECT_EQ(selections, 0);
  chart.normalize();
  EXPECT_DOUBLE_EQ(chart.window().minimum, -chart.valueScaleInterval());
}

// The requested time is compared with the time of the selected point, not with the previous
// request. After asking for 25 s the selection stands at 20 s, so 20 s is ignored while 25 s fires
// again. Times beyond either end take the last or first point, which brings the count to 4.
TEST_F(TrendChartTest, SelectionTakesThePointAtOrBeforeAndFiresOnEveryNewTime) {
  showTenMinutes();
  chart.setSelectedTime(daysFromSeconds(25));  // between the points at 20 s and 30 s
  EXPECT_EQ(selections, 1);
  EXPECT_DOUBLE_EQ(chart.selectedTime(), daysFromSeconds(20));
  EXPECT_DOUBLE_EQ(chart.selectedValue(), 82);
  chart.setSelectedTime(daysFromSeconds(20));  // the selected time itself: nothing
  EXPECT_EQ(selections, 1);
  chart.setSelectedTime(daysFromSeconds(25));  // the same point again, a new event
  EXPECT_EQ(selections, 2);
  chart.setSelectedTime(daysFromSeconds(9000));
  EXPECT_DOUBLE_EQ(chart.selectedValue(), 140);
  chart.setSelectedTime(-1);
  EXPECT_DOUBLE_EQ(chart.selectedValue(), 80);
  EXPECT_EQ(selections, 4);
}

// Labels and readout used to keep "." whatever the workstation's separator.
TEST_F(TrendChartTest, NumbersTakeTheWorkstationsSeparators) {
  const QLocale spanish(QLocale::Spanish, QLocale::Spain);
  struct Case {
    QLocale locale;
    const char* format;
    double value;
    const char* text;
  };
  // 1.25 is exact in binary, a true tie, so "1.3" pins rounding away from zero where rounding to
  // even would give 1.2.
  for (const Case& c : {Case{QLocale::c(), "0.0", 1.25, "1.3"}, Case{spanish, "0.0", 1.25, "1,3"},
                        Case{spanish, "0", 80, "80"}, Case{spanish, "#,##0.00", 1234.5, "1.234,50"}}) {
    QLocale::setDefault(c.locale);
    chart.setNumberFormat(c.format);
    EXPECT_EQ(chart.valueText(c.value), c.text);
  }
  // The format needs a decimal place: with "0" the axis labels would hold no separator, and the
  // two pictures compared below could come out equal.
  chart.setNumberFormat("0.0");
  QLocale::setDefault(QLocale::c());
  showTenMinutes();
  const QImage point = chart.bitmap();
  // The format is not set again after the locale changes, so the redraw itself has to pick up the
  // new separator.
  QLocale::setDefault(spanish);
  chart.updateGraphic();
  EXPECT_NE(chart.bitmap(), point);
  // The default locale belongs to the whole process. Without this reset, later tests in the same
  // run would format with a comma.
  QLocale::setDefault(QLocale::c());
}

TEST_F(TrendChartTest, ClickInThePlotSelectsAndClicksOnTheAxesDoNot) {
  chart.show();
  chart.activateWindow();
  // Keyboard focus is only reported for a widget in the active window, so the hasFocus check below
  // depends on this wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&chart));
  showTenMinutes();
  QTest::mouseClick(&chart, Qt::LeftButton, {}, inPlot(131, 50));  // half of 262 columns: 300 s
  EXPECT_EQ(selections, 1);
  EXPECT_DOUBLE_EQ(chart.selectedTime(), daysFromSeconds(300));
  EXPECT_TRUE(chart.hasFocus());
  QTest::mouseClick(&chart, Qt::LeftButton, {}, inPlot(-10, 50));   // value band
  QTest::mouseClick(&chart, Qt::LeftButton, {}, inPlot(100, 160));  // time band
  QTest::mouseClick(&chart, Qt::RightButton, {}, inPlot(60, 50));
  EXPECT_EQ(selections, 1);
  EXPECT_DOUBLE_EQ(chart.window().minimum, 60);
}

TEST_F(TrendChartTest, DraggingTheValueBandScrollsAndInsideThePlotDoesNot) {
  chart.show();
  showTenMinutes();
  QTest::mousePress(&chart, Qt::LeftButton, {}, inPlot(-10, 80));
  QTest::mouseMove(&chart, inPlot(-10, 70));
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, inPlot(-10, 70));
  // The share of the drag is taken of the full picture height, 175, not of the 155 plot rows. Ten
  // pixels up lower both limits by 100 * 10 / 175, about 5.71, to roughly 54.29 and 154.29.
  EXPECT_NEAR(chart.window().minimum, 60 - 100.0 * 10 / 175, 1e-9);
  EXPECT_NEAR(chart.window().maximum, 160 - 100.0 * 10 / 175, 1e-9);

  const TrendWindow before = chart.window();
  QTest::mousePress(&chart, Qt::LeftButton, {}, inPlot(50, 50));
  QTest::mouseMove(&chart, inPlot(80, 20));
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, inPlot(80, 20));
  EXPECT_EQ(chart.window().start, before.start);
  EXPECT_EQ(chart.window().minimum, before.minimum);

  chart.setInteraction(TTrendGraphic::giZoom);
  QTest::mousePress(&chart, Qt::LeftButton, {}, inPlot(50, 160));
  QTest::mouseMove(&chart, inPlot(79, 160));
  QTest::mouseRelease(&chart, Qt::LeftButton, {}, inPlot(79, 160));
  // In zoom mode both ends move inward by the dragged share: 29 of 292 pixels is about 59.6 s,
  // leaving roughly 59.6 s to 540.4 s.
  EXPECT_NEAR(chart.window().start, daysFromSeconds(600.0 * 29 / 292), 1e-12);
  EXPECT_NEAR(chart.window().end, daysFromSeconds(600 - 600.0 * 29 / 292), 1e-12);
}

TEST_F(TrendChartTest, KeypadZoomsTheWindowOtherKeysDoNothing) {
  chart.show();
  showTenMinutes();
  QTest::keyClick(&chart, Qt::Key_Plus, Qt::KeypadModifier);
  // Plus keeps three quarters of the length, 600 s to 450 s. With nothing selected the middle
  // stays put, so start and end still add up to 600 s.
  EXPECT_NEAR(chart.window().length(), daysFromSeconds(450), 1e-12);
  EXPECT_NEAR(chart.window().start + chart.window().end, daysFromSeconds(600), 1e-12);
  QTest::keyClick(&chart, Qt::Key_Plus);  // the main keyboard's plus
  QTest::keyClick(&chart, Qt::Key_Right);
  EXPECT_NEAR(chart.window().length(), daysFromSeconds(450), 1e-12);
  chart.setSelectedTime(daysFromSeconds(100));
  QTest::keyClick(&chart, Qt::Key_Minus, Qt::KeypadModifier);
  // Minus makes the window half as long again, 450 s to 675 s, now centred on the selected point
  // at 100 s. Half of 675 is 337.5, which puts the start before zero.
  EXPECT_NEAR(chart.window().start, daysFromSeconds(100 - 337.5), 1e-12);
  // Ten days is the length at which zooming out stops, so the next key press must leave the window
  // alone.
  chart.setTimeLimits(0, 10);
  QTest::keyClick(&chart, Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(chart.window().end, 10);
}

TEST_F(TrendChartTest, NormalizeFitsTheDataWithTheLastGridStepAsMargin) {
  showTenMinutes();
  // Read before normalize, so that the expectation uses the grid step of the picture drawn for 60
  // to 160.
  const double margin = chart.valueScaleInterval();
  EXPECT_GT(margin, 0);
  chart.normalize();
  EXPECT_DOUBLE_EQ(chart.window().minimum, 80 - margin);
  EXPECT_DOUBLE_EQ(chart.window().maximum, 140 + margin);
  chart.setScaleInterval(daysFromSeconds(10), 1);
  chart.normalize();
  EXPECT_DOUBLE_EQ(chart.window().minimum, 79);
}

TEST_F(TrendChartTest, MarkerStandsAtTheSelectedTime) {
  showTenMinutes();
  const QImage before = chart.bitmap();
  chart.setSelectedTime(daysFromSeconds(290));
  // 290 of 600 s across 262 columns is 126.6, rounded to 127; the value band adds 30.
  const int column = 30 + 127;
  // The XOR line turns the white plot dark along the column; the readout sits right of it.
  const auto xorRows = [&](const QImage& image) {
    int rows = 0;
    for (int y = 0; y < 155; ++y) rows += (image.pixel(column, y) & 0xFFFFFF) == 0x3F3F3F;
    return rows;
  };
  // Fewer than the full 155 rows are asked for, because the line gives another colour wherever it
  // crosses something that is not white.
  EXPECT_GT(xorRows(chart.bitmap()), 100);
  EXPECT_EQ(xorRows(before), 0);
  EXPECT_GT(inkIn(chart.bitmap(), QRect(column + 5, 0, 60, 12)), inkIn(before, QRect(column + 5, 0, 60, 12)));
}

TEST_F(TrendChartTest, BarsFillFromTheZeroLine) {
  VectorTrend signedValues;
  signedValues.times = {0, daysFromSeconds(200), daysFromSeconds(400), daysFromSeconds(600)};
  signedValues.values = {5, -5, 5, 5};
  chart.setValues(&signedValues);
  chart.setStyle(TTrendGraphic::gsBar);
  chart.setColor(Qt::blue);
  chart.setTimeLimits(0, daysFromSeconds(600));
  chart.setValueLimits(-10, 10);
  chart.updateGraphic();
  const QImage& image = chart.bitmap();
  // Each bar runs from its point to the next, about 87 columns for 200 s, so column 40 lies in the
  // first and 130 in the second. Zero is near row 78, with 5 near row 40 and -5 near row 117.
  EXPECT_EQ(image.pixelColor(30 + 40, 60), QColor(Qt::blue));   // above zero in the first bar
  EXPECT_EQ(image.pixelColor(30 + 130, 95), QColor(Qt::blue));  // below zero in the second
  EXPECT_NE(image.pixelColor(30 + 130, 60), QColor(Qt::blue));
}

TEST_F(TrendChartTest, RenderDrawsTheSamePictureOnAnyDevice) {
  showTenMinutes();
  chart.setSelectedTime(daysFromSeconds(200));
  QImage page(400, 300, QImage::Format_RGB32);
  // 3780 dots per metre is 96 dpi. Qt scales point-sized text with the device resolution, which
  // matters when pictures are compared pixel by pixel.
  page.setDotsPerMeterX(3780);
  page.setDotsPerMeterY(3780);
  // Red shows up both errors: background that render leaves unpainted inside the target, and paint
  // that strays outside it.
  page.fill(Qt::red);
  QPainter painter(&page);
  chart.render(painter, QRect(QPoint(50, 60), chart.bitmap().size()));
  painter.end();
  EXPECT_EQ(page.copy(QRect(QPoint(50, 60), chart.bitmap().size())), chart.bitmap());
  EXPECT_EQ(page.pixelColor(49, 59), QColor(Qt::red));
}

// Blood pressure: systolic first, diastolic second.
class MinMaxChartTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testApplication(); }
  void SetUp() override {
    pressure.times = {daysFromSeconds(60), daysFromSeconds(300), daysFromSeconds(540)};
    // Despite the names, lows holds the larger number of each pair and highs the smaller, and the
    // tests below count on that order.
    pressure.lows = {120, 150, 130};
    pressure.highs = {80, 90, 85};
  }
  VectorMinMaxTrend pressure;
  TMinMaxTrendGraphic chart;
};

TEST_F(MinMaxChartTest, PlainWhiteWithoutDataAxesAndMarksWithData) {
  chart.setTimeLimits(0, daysFromSeconds(600));
  chart.setValueLimits(0, 200);
  chart.setScaleInterval(0, 50);
  chart.updateGraphic();
  EXPECT_EQ(inkIn(chart.bitmap(), chart.bitmap().rect()), 0);
  // No updateGraphic follows, so setValues alone has to bring up the axes. Unlike TTrendGraphic,
  // this chart leaves them out while it has no data.
  chart.setValues(&pressure);
  EXPECT_GT(inkIn(chart.bitmap(), QRect(0, 0, 30, 155)), 0);
  // The stroke of the point at 300 s between rows of 150 and 90 mmHg.
  const int x = 30 + 131, top = 155 - int(150 * 155 / 200.0), bottom = 155 - int(90 * 155 / 200.0);
  // The strip is 3 columns by 41 rows. More than 82 inked pixels cannot fit in two columns, so the
  // stroke must reach all three.
  EXPECT_GT(inkIn(chart.bitmap(), QRect(x - 1, top + 3, 3, bottom - top - 6)), (bottom - top - 6) * 2);
}

TEST_F(MinMaxChartTest, MendedNormalizeNeverInvertsTheRange) {
  chart.setValues(&pressure);
  chart.setScaleInterval(0, 10);
  chart.normalize();
  // The range covers both series, 80 to 150, plus a step of 10. Pairing the minimum of lows with
  // the maximum of highs would give 110 to 100.
  EXPECT_DOUBLE_EQ(chart.window().minimum, 70);
  EXPECT_DOUBLE_EQ(chart.window().maximum, 160);
}

TEST_F(MinMaxChartTest, ReadoutShowsBothValuesAndLineStyleKeepsThePicture) {
  chart.setValues(&pressure);
  chart.setTimeLimits(0, daysFromSeconds(600));
  chart.setValueLimits(0, 200);
  chart.setScaleInterval(0, 50);
  int selections = 0;
  chart.OnSelectTime = [&](QWidget*) { ++selections; };
  chart.setSelectedTime(daysFromSeconds(400));
  EXPECT_EQ(selections, 1);
  EXPECT_DOUBLE_EQ(chart.selectedLowValue(), 150);
  EXPECT_DOUBLE_EQ(chart.selectedHighValue(), 90);

  const QImage shown = chart.bitmap();
  chart.setStyle(TMinMaxTrendGraphic::gsLine);
  chart.setColor(Qt::red);
  chart.setValueLimits(100, 120);
  chart.updateGraphic();
  // While the line style is set, neither the new colour and range nor updateGraphic alter the
  // picture. Returning to gsPoint redraws without a further call.
  EXPECT_EQ(chart.bitmap(), shown);
  chart.setStyle(TMinMaxTrendGraphic::gsPoint);
  EXPECT_NE(chart.bitmap(), shown);
}

TEST_F(MinMaxChartTest, NoMarksOrMarkerWhenEveryPointIsBeforeTheWindow) {
  chart.setValues(&pressure);
  chart.setTimeLimits(daysFromSeconds(600), daysFromSeconds(1200));
  chart.setValueLimits(0, 200);
  chart.setScaleInterval(0, 50);
  chart.setSelectedTime(daysFromSeconds(900));  // selects the last point, at 540 s
  chart.setTimeLimits(daysFromSeconds(540), daysFromSeconds(1200));
  chart.updateGraphic();
  const int withMarker = inkIn(chart.bitmap(), QRect(30, 0, 262, 155));
  // Moving the start one second past the last point drops both its mark and the marker. Axis grid
  // ink may remain, hence a comparison instead of a count of zero.
  chart.setTimeLimits(daysFromSeconds(541), daysFromSeconds(1200));
  chart.updateGraphic();
  EXPECT_LT(inkIn(chart.bitmap(), QRect(30, 0, 262, 155)), withMarker);
}

}  // namespace
