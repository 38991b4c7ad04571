// The live window's drawing pieces without the window: clock texts and the stage gauge,
// the heart-rate bars and the averaged-beat panel drawn into images.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPainter>

#include "AveragedBeatPainter.h"
#include "ColorCode.h"
#include "HeartRateBars.h"
#include "SessionTimes.h"
#include "TestApplication.h"

TEST(SessionTimes, ClockTextsAndStageProgress) {
  EXPECT_EQ(formatMinutes(0), "00:00");
  EXPECT_EQ(formatMinutes(59), "00:59");
  EXPECT_EQ(formatMinutes(61), "01:01");
  EXPECT_EQ(formatMinutes(6000), "100:00");

  struct Case {
    int elapsed;
    double duration;
    int progress;
  };
  for (const Case& c : {Case{30, 60.0, 50}, Case{59, 60.9, 98}, Case{180, 180.0, 100},
                        // a stage shorter than one second has no progress rather than a division by zero
                        Case{0, 0.5, 0}, Case{3, 0.0, 0}})
    EXPECT_EQ(stageProgress(c.elapsed, c.duration), c.progress) << c.elapsed << " of " << c.duration;
}

TEST(HeartRateBars, KeepsTheLastThirtyRatesNewestFirst) {
  testApplication();
  HeartRateBars bars;
  for (int rate = 1; rate <= 31; ++rate) bars.addRate(60 + rate);
  EXPECT_EQ(bars.values().front(), 91);
  EXPECT_EQ(bars.values().back(), 62);  // the first rate, 61, has left the chart
  EXPECT_EQ(bars.values().size(), 30u);
}

TEST(HeartRateBars, MarkLabelsSitAtTheirValues) {
  testApplication();
  EXPECT_EQ(HeartRateBars::markTop(170, 120), 170 - 80 - 15);
  EXPECT_EQ(HeartRateBars::markTop(100, 60), 100 - 12 - 15);  // 11.76 rounds to 12
  HeartRateBars bars;
  bars.resize(300, 170);
  bars.setMarks(120, 60);
  EXPECT_EQ(bars.lbMx->y(), 75);
  EXPECT_EQ(bars.lbSmx->text(), "60");
}

namespace {

// A box of 160 x 110 pixels: plot 150 x 100, 0.8 s of 200 samples, fiducial at 75.
struct PainterCase {
  AveragedBeatPainter painter{10.0, 10};  // 10 mV of range over 10 bits: 1 count = 1/102.4 mV
  QRect box{0, 0, 160, 110};
  QImage image{160, 110, QImage::Format_RGB32};
  int baseline = 0;

  AveragedBeatPainter::Beat flatBeat(double current, double reference, bool withReference) const {
    AveragedBeatPainter::Beat beat;
    beat.current.assign(200, current);
    if (withReference) beat.reference.assign(200, reference);
    beat.fiducial = 75;
    beat.name = "V5";
    return beat;
  }
  void draw(const AveragedBeatPainter::Beat& beat) {
    image.fill(Qt::gray);
    QPainter painter(&image);
    this->painter.draw(painter, box, beat, baseline);
  }
  int count(int x, QRgb colour) const {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) n += image.pixel(x, y) == colour;
    return n;
  }
  int rowOf(int x, QRgb colour) const {
    for (int y = 0; y < image.height(); ++y)
      if (image.pixel(x, y) == colour) return y;
    return -1;
  }
};

const QRgb black = qRgb(0, 0, 0);
const QRgb green = colorFromCode(0x8000).rgb();
const QRgb grey = colorFromCode(8421504).rgb();

}  // namespace

TEST(AveragedBeatPainter, MapsMillivoltsAtTenMillimetresPerMillivolt) {
  const AveragedBeatPainter painter(10.0, 10);
  // 1 mV is 2 x 0.2 x 150 / 0.8 = 75 pixels over a plot 150 pixels wide.
  struct Case {
    double counts;
    int y;
  };
  for (const Case& c : {Case{0, 55}, Case{102.4, 55 - 75}, Case{-102.4, 55 + 75}, Case{1, 55}, Case{-1, 56}})
    EXPECT_EQ(painter.y(c.counts, 0, 150, 50), c.y) << c.counts;
  EXPECT_EQ(AveragedBeatPainter::x(100, 200, 10, 150), 90);
}

TEST(AveragedBeatPainter, ReferenceBeatCalipersAndBaseline) {
  testApplication();
  PainterCase c;
  // Before the first stage has closed: the black beat alone, centred on the plot.
  c.draw(c.flatBeat(0.0, 0.0, false));
  EXPECT_EQ(c.baseline, 50);
  EXPECT_EQ(c.rowOf(80, black), 0 + 1) << "the box's frame";
  EXPECT_GT(c.count(80, black), 2);
  EXPECT_EQ(c.count(80, green), 0);
  EXPECT_EQ(c.count(80, grey), 0);

  // With a stored beat half a millivolt lower, and the calipers of manual ST at -20, +10 and
  // +30 samples.
  AveragedBeatPainter::Beat beat = c.flatBeat(0.0, -51.2, true);
  beat.calipers = std::array<int, 3>{-20, 10, 30};
  c.draw(beat);
  EXPECT_EQ(c.rowOf(80, green), 55 + 38);  // -37.5 pixels, rounded down by the shift
  for (const int offset : {-20, 10, 30}) {
    const int column = (offset + 75) * 150 / 200 + 5;
    EXPECT_GE(c.count(column, grey), 90) << offset;
  }
}

TEST(AveragedBeatPainter, StLevelTextOnlyWithAValue) {
  testApplication();
  PainterCase c;
  const auto inkRightOfName = [&c] {
    int ink = 0;
    for (int x = 100; x < 150; ++x)
      for (int y = 4; y < 20; ++y) ink += c.image.pixel(x, y) == black;
    return ink;
  };
  c.draw(c.flatBeat(30.0, 0.0, false));
  EXPECT_EQ(inkRightOfName(), 0);
  AveragedBeatPainter::Beat beat = c.flatBeat(30.0, 0.0, false);
  beat.stLevel = -1.25;
  c.draw(beat);
  EXPECT_GT(inkRightOfName(), 10);
}
