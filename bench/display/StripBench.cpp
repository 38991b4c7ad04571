// The ECG strip at 1920 x 1080 (a 1920 x 1060 picture above the scroll bar): 13 leads at
// 250 Hz in a stored sample file with its beat file, 10 s in view with beat marks and
// beat colours by class. A repaint of the same view, a scroll that reads a new view on
// every repaint through recordings of 1 and 30 minutes, and the bytes the strip keeps;
// then the widget itself scrolling on the offscreen screen.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

#include "StandardLeads.h"
#include "StartupLabels.h"
#include "SyntheticEcg.h"
#include "TLinearEcgDisplay.h"
#include "TLinearEcgPainter.h"
#include "TLinearEcgTraces.h"
#include "TRawFileBeatClassification.h"
#include "TRawFileBeatList.h"
#include "TRawFileSignal.h"
#include "TempDir.h"

namespace {

constexpr int leads = 13;
constexpr int rate = 250;
constexpr int header = 4096;

// A stored study of `minutes` of synthetic ECG, a beat every 0.8 s, every other one of
// a ventricular class; written once, then opened as a review opens it.
class StoredStudy {
 public:
  explicit StoredStudy(int minutes) {
    useStartupLabels();
    const auto samplePath = (dir / "1.ecg").string();
    const long frames = static_cast<long>(minutes) * 60 * rate;
    {
      TRawFileSignal<short> writer(samplePath, leads, rate, header, FileMode::create);
      appendSyntheticEcg(writer, SyntheticEcg(leads, SyntheticEcg::Options{.rrVariation = 0.05}), frames,
                         rate, 204.8);
    }
    signal = std::make_unique<TRawFileSignal<short>>(samplePath, leads, rate, header, FileMode::open);
    signal->setResolution(10);
    signal->setRange(-2.5, 2.5);
    nameStandardLeads(*signal);
    beats = std::make_unique<TRawFileBeatList>(signal.get(), (dir / "1.beats").string(), FileMode::create);
    for (double t = 0.4; t + 0.2 < frames / static_cast<double>(rate); t += 0.8) {
      TBeat beat(beats->getCount(), signal.get());
      beat.time = t;
      beat.duration = 0.2;
      beat.classId = beats->getCount() % 2 ? 2 : 1;
      if (beats->getCount() > 0) beat.setGlobalValue(TBeat::rrInterval, 0.8);
      beat.setGlobalValue(TBeat::meanRR, 0.8);
      for (int c = 0; c < leads; ++c) beat.setMeasure(c, TBeat::fiducialTime, t + 0.1);
      beats->addBeat(beat);
    }
    classes = std::make_unique<TRawFileBeatClassification>(signal.get(), beats.get(),
                                                           (dir / "1.class").string(), FileMode::create);
    classes->createClass(1)->setLabel(0, "");
    classes->createClass(2)->setLabel(1, "");
  }

  TempDir dir;
  std::unique_ptr<TRawFileSignal<short>> signal;
  std::unique_ptr<TRawFileBeatList> beats;
  std::unique_ptr<TRawFileBeatClassification> classes;
};

StoredStudy& study(int minutes) {
  static StoredStudy one(1), thirty(30);
  return minutes == 1 ? one : thirty;
}

struct Strip {
  explicit Strip(StoredStudy& stored) : image(1920, 1060, QImage::Format_RGB32) {
    geometry.setSignal(stored.signal.get());
    geometry.setPictureSize(image.width(), image.height());
    geometry.setViewTime(10);
    scene.beatList = stored.beats.get();
    scene.classification = stored.classes.get();
    scene.colors = &colors;
  }
  void paint() {
    QPainter painter(&image);
    TLinearEcgPainter(geometry, traces, scene).paint(painter, {});
  }
  size_t keptBytes() const {
    size_t bytes = 0;
    for (const auto& lead : traces.leads())
      bytes += (lead.mins.capacity() + lead.maxs.capacity() + lead.samples.capacity()) * sizeof(int);
    return bytes + image.sizeInBytes();
  }

  QImage image;
  TLinearEcgGeometry geometry;
  TLinearEcgTraces traces;
  ColorCodeTable colors{
      {{"Normal", 0}, {"Ventricular", 255}, {"TimeLabel", 8421504}, {"NameLabel", 8421504}}};
  TLinearEcgPainter::Scene scene;
};

// A repaint of the view in place: the samples were read by the first paint.
void BM_StripRepaint(benchmark::State& state) {
  Strip strip(study(30));
  strip.geometry.startTime = 600;
  for (auto _ : state) strip.paint();
}
BENCHMARK(BM_StripRepaint)->Unit(benchmark::kMillisecond);

// Scrolling 1 s per repaint through the whole recording: every repaint reads its view.
void BM_StripScroll(benchmark::State& state) {
  StoredStudy& stored = study(static_cast<int>(state.range(0)));
  Strip strip(stored);
  const double last = stored.signal->getDuration() - 10;
  double t = 0;
  for (auto _ : state) {
    strip.geometry.startTime = t;
    strip.paint();
    t = t + 1 > last ? 0 : t + 1;
  }
  state.counters["keptBytes"] = static_cast<double>(strip.keptBytes());
}
BENCHMARK(BM_StripScroll)->Arg(1)->Arg(30)->Unit(benchmark::kMillisecond);

// The widget on the offscreen screen, 1920 x 1080: a scroll step through the 30-minute
// study (setStartTime redraws the picture) and the repaint that puts it on the screen.
void BM_StripWidgetScroll(benchmark::State& state) {
  StoredStudy& stored = study(30);
  TLinearEcgDisplay display;
  display.resize(1920, 1080);
  display.show();
  display.setSignal(stored.signal.get());
  display.setBeatList(stored.beats.get());
  display.setBeatClassification(stored.classes.get());
  display.setColorCode("Ventricular", 255);
  const double last = stored.signal->getDuration() - 10;
  double t = 0;
  for (auto _ : state) {
    display.setStartTime(t);
    display.repaint();
    t = t + 1 > last ? 0 : t + 1;
  }
}
BENCHMARK(BM_StripWidgetScroll)->Unit(benchmark::kMillisecond);

}  // namespace
