// The gauge's percentage and the share of its bar painted navy.
#include <gtest/gtest.h>

#include <QImage>

#include "Gauge.h"
#include "TestApplication.h"

namespace {

// The cases cover rounding (69 of 145 is 47.6, thus 48), progress above the maximum (100) and
// below zero (0), and a maximum of zero or less, which gives 0 instead of a division.
TEST(Gauge, PaintsTheRoundedPercentageOfItsMaximumHeldWithinTheBar) {
  testApplication();
  const struct {
    int maximum, progress, percent;
  } cases[] = {{168, 84, 50}, {168, 167, 99}, {145, 69, 48}, {140, 150, 100},
               {100, -5, 0},  {0, 70, 0},     {-10, 5, 0}};
  for (const auto& c : cases) {
    Gauge gauge(nullptr, false);
    gauge.resize(201, 16);
    gauge.setMaxValue(c.maximum);
    gauge.setProgress(c.progress);
    EXPECT_EQ(gauge.percent(), c.percent) << c.maximum << " " << c.progress;
    const QImage picture = gauge.grab().toImage();
    int navy = 0;
    // Skipping the two edge columns leaves 199 of 201 pixels, about two per percent; hence the
    // tolerance of one.
    for (int x = 1; x < picture.width() - 1; ++x) navy += picture.pixelColor(x, 8) == QColor(0, 0, 128);
    EXPECT_NEAR(navy, 2 * c.percent, 1) << c.maximum << " " << c.progress;
  }
}

}  // namespace
