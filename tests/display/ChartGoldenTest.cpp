// Golden images of the trend chart (a heart-rate line with the selection's readout) and
// of the beat-class grid (classes of three basic types, one marked, the largest selected),
// compared pixel for pixel.
//
// A deliberate change of either picture regenerates them, from the build folder:
//   ONDRELIX_REGENERATE_GOLDEN=1 QT_QPA_PLATFORM=offscreen tests/display/test_display
//   --gtest_filter='ChartGoldenTest.*'
// and the new tests/display/data/chart-*.png are committed with the change. A failing
// comparison leaves the picture it drew in the test's working folder.
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

#include "ChartTestSupport.h"
#include "ClockTime.h"
#include "GoldenImage.h"
#include "TBeatClassDisplay.h"
#include "TTrendGraphic.h"

namespace {

class ChartGoldenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { testApplication(); }
};

TEST_F(ChartGoldenTest, HeartRateLine) {
  VectorTrend heartRate;
  for (int i = 0; i <= 600; ++i) {
    heartRate.times.push_back(daysFromSeconds(2.0 * i));
    heartRate.values.push_back(75 + 60.0 * i / 600 + 6 * std::sin(i * 0.05) + (i % 7 == 0 ? 9 : 0));
  }
  TTrendGraphic chart;
  chart.resize(400, 220);
  chart.setValues(&heartRate);
  chart.setColor(QColor(0xC0, 0, 0));
  chart.setTimeLimits(0, daysFromSeconds(1200));
  chart.setValueLimits(50, 160);
  chart.setSelectedTime(daysFromSeconds(700));
  chart.updateGraphic();
  expectGolden(chart.bitmap(), "tests/display/data", "chart-trend-line");
}

TEST_F(ChartGoldenTest, ClassGrid) {
  MemoryClassification classes({{40, 0}, {12, 1}, {30, 0}, {5, 3}, {9, 4, "RR prematuro"}, {3, 1}}, 3);
  TBeatClassDisplay grid;
  grid.resize(300, 250);
  grid.setColorCode("Ventricular", 0x0000FF);
  grid.setColorCode("Supraventricular", 0xC00000);
  grid.setBeatClassification(classes.get());
  grid.show();
  QTest::mouseClick(&grid, Qt::LeftButton, Qt::ControlModifier, QPoint(175, 50));
  grid.setSelectedClassId(grid.classIds().front());
  grid.clearFocus();  // the focus frame depends on the window system
  expectGolden(grid.bitmap(), "tests/display/data", "chart-class-grid");
}

}  // namespace
