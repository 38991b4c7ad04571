/*
 * Checks the geometry of the ECG grid first as plain numbers and then as drawn pixels. The view
 * time fixes the size of the squares, that size selects which lines or dots appear, and draw
 * paints the result. The drawing tests use 600 x 300 pixels, so each view time leads to one known
 * regime.
 */
#include "EcgPaper.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {

// NaN also becomes 1, the lower limit. The limit applies before the width unit: 100 is cut to 60,
// and 60 x 2 gives 120 seconds.
TEST(EcgPaper, ViewTimeStaysWithinOneToSixtySeconds) {
  const struct {
    double given, kept;
  } cases[] = {{0.5, 1}, {-3, 1}, {std::nan(""), 1}, {1, 1}, {5, 5}, {60, 60}, {100, 60}};
  for (const auto& c : cases) EXPECT_EQ(EcgPaper::clampViewTime(c.given), c.kept) << c.given;
  EXPECT_EQ(EcgPaper(800, 400, 0.5, 1, 1).viewTime(), 1);
  EXPECT_EQ(EcgPaper(800, 400, 100, 2, 1).viewDuration(), 120);
}

// The limits 50, 20 and 10 belong to the richer regime; 49.9, 19.9 and 9.9 fall to the next.
TEST(EcgPaper, GridRegimesFollowTheBigSquare) {
  using Minor = EcgPaper::MinorGrid;
  const struct {
    double bigSquare;
    Minor minor;
    bool major;
  } cases[] = {{60, Minor::dottedLines, true}, {50, Minor::dottedLines, true}, {49.9, Minor::dots, true},
               {30, Minor::dots, true},        {20, Minor::dots, true},        {19.9, Minor::none, true},
               {15, Minor::none, true},        {10, Minor::none, true},        {9.9, Minor::none, false},
               {8, Minor::none, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(EcgPaper::minorGridFor(c.bigSquare), c.minor) << c.bigSquare;
    EXPECT_EQ(EcgPaper::majorLinesFor(c.bigSquare), c.major) << c.bigSquare;
  }
}

TEST(EcgPaper, SquaresDependOnTheViewTimeOnly) {
  // Paper speed and gain as the host passes them: 25 / mm/s and 10 / mm/mV.
  EXPECT_EQ(EcgPaper::widthUnitForSpeed(50), 0.5);
  EXPECT_EQ(EcgPaper::widthUnitForSpeed(12.5), 2.0);
  EXPECT_EQ(EcgPaper::heightUnitForGain(20), 0.5);
  for (double widthUnit : {0.5, 1.0, 2.0}) {
    // 1000 / (5 x 4) = 50 pixels for a big square, a fifth of that for a small one, and two big
    // squares per millivolt. The width unit changes only the duration.
    const EcgPaper paper(1000, 400, 4, widthUnit, 1);
    EXPECT_EQ(paper.bigSquare(), 50) << widthUnit;
    EXPECT_EQ(paper.smallSquare(), 10) << widthUnit;
    EXPECT_EQ(paper.pixelsPerMillivolt(), 100) << widthUnit;
    EXPECT_EQ(paper.viewDuration(), 4 * widthUnit);
  }
  EXPECT_EQ(EcgPaper(1000, 400, 3, 1, 1).pixelsPerMillivolt(), 133);  // 133.33 truncated
}

// Positions are summed unrounded: 4 x 12.4 = 49.6 is below 50 and is kept, though it rounds to 50.
// A step of 0 would never reach the end, so it gives no lines.
TEST(EcgPaper, LinePositionsAccumulateAndRound) {
  EXPECT_EQ(EcgPaper::linePositions(12.4, 50), (std::vector<int>{0, 12, 25, 37, 50}));
  EXPECT_EQ(EcgPaper::linePositions(10, 30), (std::vector<int>{0, 10, 20}));
  EXPECT_TRUE(EcgPaper::linePositions(0, 30).empty());
}

// The paper drawn at a big square of 600 px / (5 x view time) on 600 x 300 px.
QImage drawn(double viewTime) {
  QImage image(600, 300, QImage::Format_RGB32);
  // Black beforehand, so any background that draw leaves unpainted counts as grid pixels.
  image.fill(Qt::black);
  QPainter painter(&image);
  EcgPaper(600, 300, viewTime, 1, 1).draw(painter, Qt::white, QColor(0xC0, 0xC0, 0xC0));
  return image;
}

int gridPixelsInColumn(const QImage& image, int x) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) n += image.pixelColor(x, y) != Qt::white;
  return n;
}

TEST(EcgPaper, DrawsEachRegime) {
  // 60 px: dotted 1 mm lines (12 px) and solid 5 mm lines.
  QImage image = drawn(2);
  EXPECT_EQ(gridPixelsInColumn(image, 60), 300);
  const int dotted = gridPixelsInColumn(image, 12);
  EXPECT_GT(dotted, 60);
  EXPECT_LT(dotted, 240);
  EXPECT_LE(gridPixelsInColumn(image, 6), 300 / 12);  // where the rows cross it
  // 30 px: 1 mm dots (6 px) at the crossings only.
  image = drawn(4);
  EXPECT_EQ(gridPixelsInColumn(image, 30), 300);
  EXPECT_EQ(image.pixelColor(6, 6), QColor(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(image.pixelColor(6, 7), Qt::white);
  // One dot every 6 pixels: 300 / 6 = 50.
  EXPECT_EQ(gridPixelsInColumn(image, 6), 50);
  // 15 px: 5 mm lines alone.
  image = drawn(8);
  EXPECT_EQ(gridPixelsInColumn(image, 15), 300);
  // Column 3 has no line of its own; 300 / 15 = 20 horizontal lines cross it.
  EXPECT_EQ(gridPixelsInColumn(image, 3), 20);
  // 8 px: the background alone.
  image = drawn(15);
  for (int x : {0, 8, 40}) EXPECT_EQ(gridPixelsInColumn(image, x), 0) << x;
}

}  // namespace
