// Full-disclosure view: its setters' limits, the min/max decimation, and the rows drawn
// as polylines or decimated columns.
#include <gtest/gtest.h>

#include <numeric>

#include "StripFixtures.h"
#include "TfrFullDisclosureView.h"
#include "TfrSingleBeatView.h"
#include "ViewFixtures.h"

namespace {

constexpr QRgb black = qRgb(0, 0, 0);

TEST(FullDisclosureView, SettersKeepTheirLimits) {
  TfrFullDisclosureView view;
  view.setRowLength(9.9);
  view.setRowCount(0);
  EXPECT_DOUBLE_EQ(view.rowLength, 30.0);
  EXPECT_EQ(view.rowCount, 40);
  view.setRowLength(10.0);
  view.setRowCount(30);
  EXPECT_DOUBLE_EQ(view.rowLength, 10.0);
  EXPECT_EQ(view.rowCount, 30);
}

TEST(FullDisclosureView, SetSignalCopiesOnePageOfOneLead) {
  auto signal = makeSignal(100, 2, [](double t, int c) { return c == 1 ? t / 100 : 0.0; });
  TfrFullDisclosureView view;
  view.setStartTime(20);
  view.setRowCount(3);
  view.setRowLength(10);
  view.setSignal(signal.get(), 1);
  ASSERT_EQ(view.samples.size(), 1u);
  ASSERT_EQ(view.samples[0].size(), 7500u);
  EXPECT_EQ(view.samples[0][0], 41);  // 0.2 mV
  view.setSignal(signal.get(), 2);
  EXPECT_TRUE(view.samples.empty());
}

TEST(FullDisclosureView, DecimationSharesBoundariesAndSpreadsTheRemainder) {
  std::vector<short> ramp(10);
  std::iota(ramp.begin(), ramp.end(), 0);
  std::vector<short> low(5, -1), high(5, -1);
  TfrFullDisclosureView::decimateMinMax(ramp.data(), 10, 5, low.data(), high.data());
  EXPECT_EQ(low, (std::vector<short>{0, 1, 3, 5, 7}));
  EXPECT_EQ(high, (std::vector<short>{1, 3, 5, 7, 9}));
  // 7 samples in 3 columns: the last column takes the extra sample, up to the last one.
  TfrFullDisclosureView::decimateMinMax(ramp.data(), 7, 3, low.data(), high.data());
  EXPECT_EQ(high[2], 6);
  // Fewer samples than columns: nothing is written.
  std::vector<short> untouched(5, -7);
  TfrFullDisclosureView::decimateMinMax(ramp.data(), 4, 5, untouched.data(), untouched.data());
  EXPECT_EQ(untouched, std::vector<short>(5, -7));
  // A spike inside a long column is found although only every other sample is read.
  std::vector<short> flat(100, 0);
  flat[40] = 500;
  TfrFullDisclosureView::decimateMinMax(flat.data(), 100, 2, low.data(), high.data());
  EXPECT_EQ(high[0], 500);
}

TEST(FullDisclosureView, TheLastRowEndsAtTheLastSampleOfThePage) {
  auto signal = flatSignal(100, 1);
  TfrFullDisclosureView view;
  place(view, 0, 0, 500, 400);
  view.setRowCount(4);
  view.setRowLength(10);
  view.setSignal(signal.get(), 0);
  // A page of 4 rows of 125 samples: polylines at 4 px a sample.
  view.samples[0].resize(4 * 125);
  const QImage image = drawOnPage(view, 500, 400, 1.0);
  const int rowHeight = 100;
  const int baseline = rowHeight / 2;
  // Rows 0-2 reach the right edge (the next row's first sample); the last row stops one
  // sample step short of it.
  EXPECT_EQ(image.pixel(498, 2 * rowHeight + baseline), black);
  EXPECT_EQ(image.pixel(498, 3 * rowHeight + baseline), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(495, 3 * rowHeight + baseline), black);
}

TEST(FullDisclosureView, LongRowsFillEveryPixelColumn) {
  auto signal = makeSignal(300, 1, [](double t, int) { return std::sin(t * 6.28 * 1.2); });
  TfrFullDisclosureView view;
  place(view, 0, 0, 600, 600);
  view.setRowCount(30);
  view.setRowLength(10);
  view.setSignal(signal.get(), 0);
  const QImage image = drawOnPage(view, 600, 600, 1.0);
  int columns = 0;
  for (int x = 0; x < 600; ++x) columns += colorIn(image, QRect(x, 200, 1, 20), black) ? 1 : 0;
  EXPECT_EQ(columns, 600);
}

TEST(SingleBeatView, NoBeatLeavesAWhiteViewAndABeatSpansTheWidth) {
  TfrSingleBeatView view;
  place(view, 0, 0, 360, 360);  // 100 mm
  view.setBeat(nullptr, 0, 0, 0, 0, 0, 1.0);
  const QImage empty = drawOnPage(view, 360, 360, 1.0);
  EXPECT_EQ(inkIn(empty, empty.rect()), 0);
  const std::vector<double> beat(200, 0.0);
  view.setBeat(beat.data(), 200, 250, 10, -2.5, 2.5, 1.0);
  const QImage image = drawOnPage(view, 360, 360, 1.0);
  // 0.8 s over 100 mm: 5 mm squares of 90 px (dotted lines there), a flat trace at the
  // middle from 0 to the last sample at 359 x 199 / 200.
  EXPECT_GT(colorIn(image, QRect(90, 0, 1, 170), black), 50);
  EXPECT_LT(colorIn(image, QRect(100, 0, 1, 170), black), 20);
  EXPECT_EQ(image.pixel(355, 180), black);
  EXPECT_EQ(image.pixel(359, 181), qRgb(255, 255, 255));
}

// An averaged beat whose R rises above the box's half stays whole inside the box, its
// isoelectric line moved down as far as that needs (out of the box when the beat is taller
// than it); a beat that fits stays at the middle.
TEST(SingleBeatView, ATallRStaysInsideTheBox) {
  TfrSingleBeatView view;
  place(view, 0, 0, 360, 360);  // 0.8 s over 360 px: 180 px per mV, half the box
  for (const double peak : {0.5, 1.5, 2.5}) {
    std::vector<double> beat(200, 0.0);
    for (int i = 95; i <= 105; ++i) beat[i] = std::lround((peak - std::abs(i - 100) * peak / 5) * 204.8);
    view.setBeat(beat.data(), 200, 250, 10, -2.5, 2.5, 1.0);
    const QImage image = drawOnPage(view, 360, 360, 1.0);
    // The R's column: its topmost trace pixel (the grid's are dotted, its frame the top row).
    int top = 360, line = 0;
    for (int y = 1; y < 360; ++y)
      if (image.pixel(179, y) == black && image.pixel(179, y + 1) == black) top = std::min(top, y);
    for (int y = 1; y < 360; ++y)
      if (colorIn(image, QRect(20, y, 60, 1), black) == 60) line = y;
    EXPECT_GT(top, 1) << peak;
    EXPECT_LT(top, 180) << peak;
    if (peak < 1.0) {
      EXPECT_NEAR(line, 180, 1) << peak;  // fits about the middle
    }
    if (peak > 1.0 && peak < 2.0) {
      EXPECT_GT(line, 180) << peak;
    }
  }
}

}  // namespace
