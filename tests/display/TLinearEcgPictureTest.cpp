// The ECG strip's picture, checked by the ink in regions: beat colours by class, beat
// marks (a beat without RR is neutral), lead names that follow their traces, the print
// mode, and the samples read once per view whatever the recording's length.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "BeatTypeLabels.h"
#include "ColorCode.h"
#include "StartupLabels.h"
#include "StripFixtures.h"
#include "TLinearEcgPainter.h"
#include "TLinearEcgTraces.h"
#include "TRawFileBeatClassification.h"
#include "TempDir.h"
#include "TestApplication.h"
#include "Translation.h"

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
  TRawFileBeatClassification classes(signal.get(), &beats, (dir / "1.class").string(), FileMode::create);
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

// Supraventricular and "other" classes were never coloured, whose entries are named
// "Supra ventricular" and "Indeterminado" unlike their labels, nor in Italian the
// ventricular ones: the entry under the translated label wins, the fixed name serves else.
TEST_F(TLinearEcgPictureTest, BeatsTakeTheColourOfTheirTypeInEveryLanguage) {
  const RestoreStartupTexts restore;
  i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
  scene.showAnnotations = false;
  scene.gridColor = scene.backgroundColor;
  const QColor teal(0, 128, 128), red(255, 0, 0), blue(0, 0, 255), green(0, 255, 0), black(0, 0, 0);
  const QColor byType[] = {teal, red, black, blue, green};  // fusion: no entry, the signal's colour
  for (const char* language : {"es", "en", "it", "pt"}) {
    SCOPED_TRACE(language);
    const i18n::LanguageSwitch use(language, "default");
    setStartupLabels();
    TempDir dir;
    TRawFileBeatClassification classes(signal.get(), &beats, (dir / "1.class").string(), FileMode::create);
    for (int type = 0; type < 5; ++type)
      classes.createClass(type + 1)->setLabel(type, type == 4 ? "RR prematuro" : "");
    for (int i = 0; i < beats.getCount(); ++i) beats.beats[i].classId = i % 5 + 1;
    scene.classification = &classes;
    ColorCodeTable table({{"Normal", 0x808000},
                          {"Ventricular", 255},
                          {"Supra ventricular", 0xFF0000},
                          {"Indeterminado", 0x00FF00}});
    scene.colors = &table;
    QImage image = paint(1000, 300);  // beat i covers columns 50 + 80 i .. + 10
    for (int i = 0; i < 10; ++i)
      EXPECT_GT(count(image, byType[i % 5], 50 + 80 * i, 60 + 80 * i, 0, 300), 0) << "beat " << i;
    table.set(beatTypeLabel(3), 0x00FFFF);  // an entry under the translated label wins
    image = paint(1000, 300);
    EXPECT_GT(count(image, QColor(255, 255, 0), 50 + 80 * 3, 60 + 80 * 3, 0, 300), 0);
    EXPECT_EQ(count(image, blue, 0, 1000, 0, 300), 0);
  }
  i18n::setLocaleFolder({});
}

// The colour group of a new data folder gives names and clock labels the background's
// white; they are drawn in grey then, like a missing entry.
TEST_F(TLinearEcgPictureTest, NamesAndClockLabelsInTheBackgroundsColourAreDrawnGrey) {
  scene.beatList = nullptr;
  scene.gridColor = scene.backgroundColor;
  const QColor grey(128, 128, 128);
  struct Case {
    QColor background;
    long label;
  };
  for (const Case& c : {Case{QColor(255, 255, 255), 16777215}, Case{QColor(0, 0, 0), 0}}) {
    scene.backgroundColor = c.background;
    colors.set("NameLabel", c.label);
    colors.set("TimeLabel", c.label);
    const QImage image = paint(1000, 300);  // strips of 100 rows; clock labels at the bottom
    for (int k = 0; k < 3; ++k)
      EXPECT_GT(count(image, grey, 0, 40, 100 * k + 10, 100 * k + 30), 5) << "name " << k;
    EXPECT_GT(count(image, grey, 0, 1000, 270, 300), 50) << "clock labels";
  }
}

// The pulse used to follow the amplifier's range: 1.25 mV high at +-2.5 mV.
TEST_F(TLinearEcgPictureTest, CalibrationPulseIsOneMillivoltOfTheTraceAtEveryRange) {
  scene.beatList = nullptr;
  scene.gridColor = scene.backgroundColor;
  struct Case {
    double range, heightUnit;
    int width;
  };
  std::vector<std::unique_ptr<TBufferedSignal<short>>> leads;
  for (const Case& c : {Case{2.0, 1.0, 1000}, Case{2.5, 1.0, 1000}, Case{2.5, 1.0, 1020},
                        Case{2.5, 0.5, 1130}, Case{5.0, 2.0, 1000}}) {
    SCOPED_TRACE(testing::Message() << "+-" << c.range << " mV, height unit " << c.heightUnit << ", "
                                    << c.width << " px");
    leads.push_back(makeSignal(60, 1, spikes, c.range));  // kept: a new signal at a freed one's address
    geometry.setSignal(leads.back().get());               // would pass for it in the samples' cache
    geometry.heightUnit = c.heightUnit;
    const QImage image = paint(c.width, 300);
    const int pulseStart = c.width - static_cast<int>(0.2 * geometry.pps());
    const auto height = [&](int x0, int x1) {
      int top = 300, bottom = -1;
      for (int y = 0; y < 300; ++y)
        if (count(image, QColor(0, 0, 0), x0, x1, y, y + 1) > 0) {
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      return bottom - top;
    };
    const int spike = height(0, pulseStart - 1);  // a 1 mV deflection
    EXPECT_NEAR(height(pulseStart + 1, c.width), spike, 1);
    EXPECT_GT(spike, 15);
  }
}

// A stored resolution of 70 used to be a shift beyond the integer's width.
TEST_F(TLinearEcgPictureTest, AnOutsizedResolutionDrawsAFlatTraceOnTheStripsCentre) {
  scene.beatList = nullptr;
  scene.gridColor = scene.backgroundColor;
  auto lead = makeSignal(60, 1, spikes);
  lead->setResolution(70);
  geometry.setSignal(lead.get());
  const QImage image = paint(1000, 300);  // one strip centred on row 150; the pulse from 980
  int traced = 0;
  for (int x = 0; x < 975; ++x) traced += count(image, QColor(0, 0, 0), x, x + 1, 148, 153) > 0;
  EXPECT_EQ(traced, 975);
  EXPECT_EQ(countOther(image, scene.backgroundColor, 30, 975, 0, 140), 0);  // the name at 5 .. 15
  EXPECT_EQ(countOther(image, scene.backgroundColor, 0, 975, 160, 260), 0);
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
