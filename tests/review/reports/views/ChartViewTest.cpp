// The views no report fills: histogram bar colours, plot label formats and the 3-D
// surface; and their empty states.
#include <gtest/gtest.h>

#include "TfrHistogramView.h"
#include "TfrPlot3DView.h"
#include "TfrPlotView.h"
#include "ViewFixtures.h"
#include "ViewPainting.h"

namespace {

TEST(ChartLabels, FormatsWithTimeLettersWriteTimesOthersNumbers) {
  struct Case {
    const char* format;
    double value;
    const char* text;
  };
  // With time letters the value is a fraction of a day: 0.5 is noon, and 3725 seconds are 1 h 2
  // min 5 s. The same 0.5 under "0.00" stays a number.
  for (const Case& c : {Case{"hh:nn", 0.5, "12:00"}, Case{"hh:nn:ss", 1.0 / 86400 * 3725, "01:02:05"},
                        Case{"h:nn", 0.25, "6:00"}, Case{"0.00", 0.5, "0.50"}, Case{"0", 12.6, "13"}})
    EXPECT_EQ(views::formatLabel(c.format, c.value), c.text) << c.format;
}

TEST(HistogramView, BarsBlendFromHalfTheColourToTheFullColourByCount) {
  TfrHistogramView view;
  place(view, 0, 0, 300, 200);
  view.counts = {0, 5, 10};
  // The lowest byte is red and the highest blue, the reverse of QRgb.
  view.color = 0x00C8A064;  // red 100, green 160, blue 200
  view.minimum = 0;
  view.maximum = 3;
  view.labelInterval = 1;
  const QImage image = drawOnPage(view, 300, 200, 1.0);
  const QRgb full = qRgb(100, 160, 200);
  // Half the colour plus the other half by share of the highest count: 5 of 10 gives red 50 + 25 =
  // 75.
  const QRgb half = qRgb(50 + 25, 80 + 40, 100 + 50);
  EXPECT_GT(colorIn(image, QRect(200, 0, 100, 200), full), 5000);
  EXPECT_GT(colorIn(image, QRect(100, 0, 100, 200), half), 2000);
  EXPECT_EQ(colorIn(image, QRect(0, 0, 100, 200), half) + colorIn(image, QRect(0, 0, 100, 200), full), 0);
  // With all counts zero there is no highest count to divide by, and nothing at all may be drawn.
  view.counts.assign(4, 0);
  EXPECT_EQ(inkIn(drawOnPage(view, 300, 200, 1.0), QRect(0, 0, 300, 200)), 0);
}

TEST(PlotView, PointsLineAndBarsInTheViewColour) {
  TfrPlotView view;
  place(view, 0, 0, 400, 200);
  view.color = 0x0000FF;
  EXPECT_EQ(inkIn(drawOnPage(view, 400, 200, 1.0), QRect(0, 0, 400, 200)), 0);  // no points
  // 101 points from x = -1 to 1 at one height, so the line is level.
  for (int i = 0; i <= 100; ++i) {
    view.xValues.push_back(-1 + i * 0.02);
    view.yValues.push_back(0.5);
  }
  int red[3];
  for (const unsigned char style : {0, 1, 2}) {
    view.style = style;
    red[style] = colorIn(drawOnPage(view, 400, 200, 1.0), QRect(0, 0, 400, 200), qRgb(255, 0, 0));
  }
  EXPECT_GT(red[0], 50);
  EXPECT_GT(red[1], red[0]);
  // The bars must cover more than ten times the line's pixels.
  EXPECT_GT(red[2], 100 * red[1] / 10);
}

TEST(Plot3DView, DrawsTheSurfaceOnlyWithRoomForTheDepth) {
  TfrPlot3DView view;
  view.color = 0x0000FF;
  view.xValues = {-1, 0, 1};
  view.yValues = {-1, 0, 1};
  // Nine heights for the 3 x 3 grid, with the peak of 1 in the middle.
  view.zValues = {0, 0.5, 0, 0.5, 1, 0.5, 0, 0.5, 0};
  place(view, 0, 0, 540, 360);  // 150 x 100 mm
  const QImage image = drawOnPage(view, 540, 360, 1.0);
  EXPECT_GT(colorIn(image, image.rect(), qRgb(255, 0, 0)), 200);
  // The view is reused with its data, so only the smaller box can make the drawing vanish.
  place(view, 0, 0, 144, 144);  // 40 mm: no room for the 40 mm depth
  const QImage small = drawOnPage(view, 144, 144, 1.0);
  EXPECT_EQ(inkIn(small, small.rect()), 0);
}

}  // namespace
