// Golden images of the ECG strip over a synthetic recording, compared pixel for pixel:
// the paper at 25 mm/s (compressed traces, class colours, calibration pulses, names,
// time and date labels, beat marks) and the detail at 50 mm/s (joined samples, RR
// texts, wave points, the selected beat's box).
//
// A deliberate change of the picture regenerates them, from the build folder:
//   ONDRELIX_REGENERATE_GOLDEN=1 QT_QPA_PLATFORM=offscreen tests/display/test_display
//   --gtest_filter='TLinearEcgGoldenTest.*'
// and the new tests/display/data/strip-*.png are committed with the change. A failing
// comparison leaves the picture it drew beside the test's working folder.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QLocale>
#include <QPainter>

#include "GoldenImage.h"
#include "StartupLabels.h"
#include "StripFixtures.h"
#include "SyntheticEcg.h"
#include "TLinearEcgPainter.h"
#include "TLinearEcgTraces.h"
#include "TRawFileBeatClassification.h"
#include "TempDir.h"
#include "TestApplication.h"

namespace {

class TLinearEcgGoldenTest : public ::testing::Test {
 protected:
  TLinearEcgGoldenTest() {
    testApplication();
    useStartupLabels();
    QLocale::setDefault(QLocale::c());
    // Beats every 0.8 s with every third one early (0.5 s) and of a ventricular class.
    std::vector<SyntheticEcg::Beat> times;
    for (double t = 0.5; t < 30; t += times.size() % 3 == 2 ? 0.5 : 0.8) times.push_back({t, 1.0});
    const SyntheticEcg ecg(3, times);
    signal = makeSignal(30, 3, [&](double t, int c) { return ecg.millivolts(c, t); });
    classes = std::make_unique<TRawFileBeatClassification>(signal.get(), &beats, (dir / "1.class").string(),
                                                           FileMode::create);
    classes->createClass(1)->setLabel(0, "");
    classes->createClass(2)->setLabel(1, "");
    for (size_t i = 0; i < times.size(); ++i) {
      TBeat beat(static_cast<int>(i), signal.get());
      beat.time = times[i].time - 0.1;
      beat.duration = 0.3;
      beat.classId = i % 3 == 2 ? 2 : 1;
      if (i > 0) beat.setGlobalValue(TBeat::rrInterval, times[i].time - times[i - 1].time);
      beat.setGlobalValue(TBeat::meanRR, 0.8);
      for (int c = 0; c < 3; ++c) {
        beat.setMeasure(c, TBeat::fiducialTime, times[i].time);
        beat.setMeasure(c, TBeat::pWaveTime, times[i].time - 0.18);
        beat.setMeasure(c, TBeat::rWaveTime, times[i].time);
        beat.setMeasure(c, TBeat::tWaveTime, times[i].time + 0.28);
      }
      beats.addBeat(beat);
    }
    scene.beatList = &beats;
    scene.classification = classes.get();
    scene.colors = &colors;
    scene.signalStart = 45000.0 + 9.5 / 24;  // 15 March 2023, 09:30
  }

  QImage paint(int width, int height) {
    geometry.setSignal(signal.get());
    geometry.setPictureSize(width, height);
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QFont font("Liberation Sans");
    font.setPixelSize(11);
    painter.setFont(font);
    TLinearEcgPainter(geometry, traces, scene).paint(painter, {});
    return image;
  }

  TempDir dir;
  std::unique_ptr<TBufferedSignal<short>> signal;
  MemoryBeatList beats;
  std::unique_ptr<TRawFileBeatClassification> classes;
  TLinearEcgGeometry geometry;
  TLinearEcgTraces traces;
  ColorCodeTable colors{{{"Normal", 0},
                         {"Ventricular", 255},
                         {"Grid", 12632256},
                         {"TimeLabel", 8421504},
                         {"NameLabel", 8421504},
                         {"BackSelect", 13684944},
                         {"SignalSelect", 15790320}}};
  TLinearEcgPainter::Scene scene;
};

TEST_F(TLinearEcgGoldenTest, PaperAtTwentyFiveMillimetresPerSecond) {
  geometry.startTime = 3;
  expectGolden(paint(1000, 420), "tests/display/data", "strip-25mm");
}

TEST_F(TLinearEcgGoldenTest, DetailAtFiftyMillimetresPerSecond) {
  geometry.setViewTime(6);
  geometry.setWidthUnit(0.5);
  geometry.startTime = 3;
  scene.selectedBeatId = 5;
  expectGolden(paint(900, 420), "tests/display/data", "strip-50mm-detail");
}

}  // namespace
