// The ECG strip's picture, checked by the ink in regions: beat colours by class, beat
// marks (a beat without RR is neutral), lead names that follow their traces, the print
// mode, and the samples read once per view whatever the recording's length.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "ColorCode.h"
#include "StartupLabels.h"
#include "StripFixtures.h"
#include "TLinearEcgPainter.h"
#include "TLinearEcgTraces.h"
#include "TRawFileBeatClassification.h"
#include "TempDir.h"
#include "TestApplication.h"

namespace {

// A 1 mV spike in the middle of every beat (0.5 + 0.8 i .. + 0.1 s).
double spikes(double t, int) {
  const double phase = std::fmod(t - 0.5 + 8.0, 0.8);
  return phase >= 0.03 && phase < 0.07 ? 1.0 : 0.0;
}

// One lead of zeros with 0.4 s of missing data from 4 s on.
class GapSignal : public TSignal {
 public:
  explicit GapSignal(int seconds) : TSignal(1, 250, 4096) {
    sampleCount = seconds * 250;
    setRange(-2.5, 2.5);
    setResolution(10);
  }
  ~GapSignal() override { releaseBlocks(); }
  int getSample(int, int i) override { return i >= 1000 && i < 1100 ? -200000 : 0; }
  void getSamples(int channel, int first, int count, double* out) override {
    for (int i = 0; i < count; ++i) out[i] = getSample(channel, first + i);
  }
  void* loadBlock(int, int) override { return nullptr; }
  void freeBlock(void*) override {}
};

class TLinearEcgPictureTest : public ::testing::Test {
 protected:
  TLinearEcgPictureTest() {
    testApplication();
    useStartupLabels();
    signal = makeSignal(60, 3, spikes);
    addRegularBeats(beats, signal.get(), 60);
    geometry.setSignal(signal.get());
    scene.colors = &colors;
    scene.beatList = &beats;
  }

  QImage paint(int width, int height, TLinearEcgPainter::Options options = {}) {
    geometry.setPictureSize(width, height);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    TLinearEcgPainter(geometry, traces, scene).paint(painter, options);
    return image;
  }

  // Pixels of `color` in columns [x0, x1) and rows [y0, y1).
  static int count(const QImage& image, QColor color, int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += image.pixelColor(x, y) == color;
    return n;
  }
  static int countOther(const QImage& image, QColor background, int x0, int x1, int y0, int y1) {
    return (x1 - x0) * (y1 - y0) - count(image, background, x0, x1, y0, y1);
  }

  std::unique_ptr<TBufferedSignal<short>> signal;
  MemoryBeatList beats;
  TLinearEcgGeometry geometry;
  TLinearEcgTraces traces;
  ColorCodeTable colors{{{"Ventricular", 255}, {"TimeLabel", 8421504}, {"NameLabel", 8421504}}};
  TLinearEcgPainter::Scene scene;
};

TEST_F(TLinearEcgPictureTest, BeatsTakeTheColourOfTheirClass) {
  TempDir dir;
  TRawFileBeatClassification classes(signal.get(), &beats, (dir / "1.class").string(), 1);
  classes.createClass(1)->setLabel(1, "");  // "Ventricular", no subtype
  classes.createClass(2)->setLabel(1, "RR prematuro");
  classes.createClass(3)->setLabel(0, "");  // "Normal": no entry in this table
  for (int i = 0; i < beats.getCount(); ++i) beats.beats[i].classId = i % 2 ? (i % 4 == 1 ? 1 : 2) : 3;
  scene.classification = &classes;
  scene.showAnnotations = false;
  const QImage image = paint(1000, 300);  // 100 px/s: beat i covers columns 50 + 80 i .. + 10
  const QColor red(255, 0, 0), black(0, 0, 0);
  for (int i = 0; i < 4; ++i) {
    const int x = 50 + 80 * i;
    const bool ventricular = i % 2 == 1;
    EXPECT_EQ(count(image, red, x, x + 10, 0, 300) > 0, ventricular) << "beat " << i;
    EXPECT_EQ(count(image, black, x, x + 10, 0, 300) > 0, !ventricular) << "beat " << i;
  }
  EXPECT_EQ(count(image, red, 0, 50, 0, 300), 0);
  beats.deleteBeat(1);  // a deleted beat keeps the signal colour
  EXPECT_EQ(count(paint(1000, 300), red, 130, 140, 0, 300), 0);
}

// The first beat has no RR: it used to get a red (premature) mark, an RR line drawn
// backwards over the next beats and the text "RR -1.00".
TEST_F(TLinearEcgPictureTest, ABeatWithoutRRGetsANeutralMarkAndNoRRLineOrText) {
  scene.gridColor = scene.backgroundColor;
  const QImage image = paint(1500, 300);  // 150 px/s: detail; marks at 82, 202, 322
  const QColor white(255, 255, 255), green(0, 127, 0);
  EXPECT_EQ(image.pixelColor(82, 5), colorFromCode(TLinearEcgGeometry::neutralMarkColor));
  EXPECT_EQ(image.pixelColor(202, 5), green);
  // The second beat's RR line runs back to the first beat, 2 px short.
  EXPECT_EQ(image.pixelColor(100, 6), green);
  EXPECT_EQ(image.pixelColor(75, 6), white);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 1500; ++x) {
      const QColor c = image.pixelColor(x, y);
      EXPECT_FALSE(c.red() > 200 && c.green() < 60) << "premature mark at " << x << "," << y;
    }
  // No RR text left of the first mark (the lead name "I" sits at 5..15).
  EXPECT_EQ(countOther(image, white, 20, 78, 8, 24), 0);
}

TEST_F(TLinearEcgPictureTest, BeatMarksOnlyWithAnnotationsAndOnlyForValidBeats) {
  beats.deleteBeat(2);
  const QImage shown = paint(1000, 300);  // marks at 55, 135, (215 deleted), 295
  const QColor green(0, 127, 0), white(255, 255, 255);
  EXPECT_EQ(shown.pixelColor(135, 5), green);
  EXPECT_EQ(shown.pixelColor(215, 5), white);
  scene.showAnnotations = false;
  EXPECT_EQ(paint(1000, 300).pixelColor(135, 5), white);
}

// The names used to move twice as far as the traces at 50 mm/s and half as far at 12.5.
TEST_F(TLinearEcgPictureTest, LeadNamesFollowTheirTracesAtEveryPaperSpeed) {
  auto flat = flatSignal(60, 3);
  geometry.setSignal(flat.get());
  scene.beatList = nullptr;
  scene.gridColor = scene.backgroundColor;
  const QColor grey(128, 128, 128), black(0, 0, 0);
  const auto firstRow = [](const QImage& image, QColor color, int x0, int x1) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = x0; x < x1; ++x)
        if (image.pixelColor(x, y) == color) return y;
    return -1;
  };
  for (double unit : {0.5, 1.0, 2.0}) {
    geometry.setWidthUnit(unit);
    geometry.verticalOffset = 0;
    const QImage before = paint(1000, 600);
    geometry.verticalOffset = 3;
    const QImage after = paint(1000, 600);
    const int traceShift = firstRow(after, black, 500, 501) - firstRow(before, black, 500, 501);
    const int nameShift = firstRow(after, grey, 0, 40) - firstRow(before, grey, 0, 40);
    EXPECT_GT(traceShift, 0) << "width unit " << unit;
    EXPECT_EQ(nameShift, traceShift) << "width unit " << unit;
  }
}

TEST_F(TLinearEcgPictureTest, MissingDataBreakTheTraceWithAMark) {
  GapSignal gaps(30);
  geometry.setSignal(&gaps);
  scene.beatList = nullptr;
  scene.gridColor = scene.backgroundColor;
  const QColor maroon(128, 0, 0), black(0, 0, 0);
  // Enveloped: the gap's columns 400..439 stay empty, the mark stands at the last one.
  QImage image = paint(1000, 300);  // one strip centred on row 150
  EXPECT_EQ(count(image, black, 400, 439, 140, 160), 0);
  EXPECT_GT(count(image, black, 300, 400, 140, 160), 90);
  EXPECT_GT(count(image, maroon, 438, 442, 140, 160), 3);
  // Joined: the gap takes no columns; its mark stands where the trace breaks.
  geometry.setViewTime(3);
  geometry.startTime = 3;
  image = paint(1000, 300);
  const int x = static_cast<int>(249 * (1000.0 / 750));  // after the 249 samples before it
  EXPECT_GT(count(image, maroon, x - 1, x + 2, 130, 170), 20);
  EXPECT_GT(count(image, black, 0, x, 140, 160), x - 5);
  EXPECT_EQ(count(image, black, 900, 1000, 0, 300), 0);
}

TEST_F(TLinearEcgPictureTest, CubicTraceFollowsTheJoinedOneAndMarksNeedFourPixelsASample) {
  auto slow = makeSignal(60, 1, [](double t, int) { return std::sin(t * 3); });
  geometry.setSignal(slow.get());
  scene.beatList = nullptr;
  scene.gridColor = scene.backgroundColor;
  geometry.setViewTime(2);  // 500 samples on 1000 columns: 2 px a sample
  const auto rowAt = [](const QImage& image, int x) {
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y) == QColor(0, 0, 0)) return y;
    return -1;
  };
  const QImage linear = paint(1000, 300);
  scene.interpolateMode = TLinearEcgPainter::imCubic;
  const QImage cubic = paint(1000, 300);
  for (int x = 10; x < 1000; x += 97) EXPECT_NEAR(rowAt(cubic, x), rowAt(linear, x), 1) << x;
  scene.interpolateMode = TLinearEcgPainter::imLinear;
  scene.sampleMarks = true;
  EXPECT_EQ(paint(1000, 300), linear);  // 2 px a sample: no marks
  geometry.setViewTime(1);
  const QImage joined = paint(1000, 300);  // 4 px a sample: a 3 x 3 mark on every sample
  scene.sampleMarks = false;
  EXPECT_NE(paint(1000, 300), joined);
}

TEST_F(TLinearEcgPictureTest, PrintModeLeavesOutTheSelectionBoxAndTheBand) {
  scene.selectedBeatId = 1;  // columns 130 .. 140
  scene.highlightStart = 5;
  scene.highlightEnd = 6;
  scene.gridColor = scene.backgroundColor;
  const QColor box(0xD0, 0xD0, 0xD0), band(0xE0, 0xF0, 0xF0);
  const QImage screen = paint(1000, 300);
  EXPECT_GT(count(screen, box, 130, 140, 100, 300), 500);
  EXPECT_GT(count(screen, band, 500, 600, 100, 250), 10000);
  const QImage print = paint(1000, 300, {true, false});
  EXPECT_EQ(count(print, box, 130, 140, 0, 300), 0);
  EXPECT_EQ(count(print, band, 500, 600, 0, 300), 0);
}

TEST_F(TLinearEcgPictureTest, SamplesAreReadOncePerViewWhateverTheRecordingsLength) {
  auto hour = flatSignal(1800, 13);
  geometry.setSignal(hour.get());
  paint(1920, 1060);
  const int reads = traces.readCount();
  paint(1920, 1060);
  EXPECT_EQ(traces.readCount(), reads);
  geometry.startTime = 900;
  paint(1920, 1060);
  EXPECT_EQ(traces.readCount(), reads + 1);
  ASSERT_EQ(traces.leads().size(), 13u);
  EXPECT_EQ(traces.leads()[0].mins.size(), 1920u);
  EXPECT_TRUE(traces.leads()[0].samples.empty());
  // A growing recording is read again when its samples change.
  auto growing = flatSignal(20, 1);
  geometry.setSignal(growing.get());
  geometry.startTime = 15;
  paint(1920, 1060);
  const short more[250] = {};
  const short* channels[] = {more};
  growing->appendChannels(channels, 250);
  paint(1920, 1060);
  EXPECT_EQ(traces.readCount(), reads + 3);
}

}  // namespace
