// bench_study_views [benchmark options]
//
// The study window's views over a stored 30-minute 13-lead study of synthetic ECG with a
// beat every 0.8 s and twelve stages of averaged beats, in a temporary data folder, on the
// offscreen platform unless another is chosen: building the ECG, beat data and averaged-beat
// views; the ECG view scrolling 13 leads at 1920 x 1080 (strip budget 8 ms per step); the
// averaged-beat grid of 13 leads x 12 stages painted whole (budget 50 ms).
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QSplitter>
#include <QTableWidget>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AcquisitionRecord.h"
#include "StartupLabels.h"
#include "SyntheticEcg.h"
#include "TFormStudy.h"
#include "TFrameAverageView.h"
#include "TFrameDataView.h"
#include "TFrameECGView.h"
#include "TLinearEcgDisplay.h"
#include "TRawFileBeatClassification.h"
#include "TValue.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

namespace {

constexpr int rate = 250;
constexpr int stages = 12;
constexpr double stageSeconds = 150;  // 12 stages: 30 minutes

class BenchStudy {
 public:
  BenchStudy() : database(folder / "data", folder / "DB.ini") {
    useStartupLabels();
    ergoDatabase = &database;
    database.setConfigBool("show/CM5", true);
    PatientRecord patient;
    patient.surname = "Banco";
    database.addPatient(patient);
    StudyRecord record = acquisitionRecord();
    study = database.createStudy(record);
    const int leads = study->signal->getChannelCount();
    const double perMillivolt = 1 / study->signal->getLSB();
    SyntheticEcg ecg(leads, SyntheticEcg::Options{.rrVariation = 0.05});
    const long frames = static_cast<long>(stages * stageSeconds * rate);
    appendSyntheticEcg(*study->signal, ecg, frames, rate, perMillivolt);
    study->classification->createClass(1)->setLabel(0, "");
    for (long k = 0; ecg.beatTime(k) + 0.5 < frames / static_cast<double>(rate); ++k) {
      TBeat beat(static_cast<int>(k), study->signal);
      beat.time = ecg.beatTime(k);
      beat.classId = 1;
      beat.setGlobalValue(TBeat::rrInterval, k ? beat.time - ecg.beatTime(k - 1) : 0.0);
      beat.setGlobalValue(TBeat::heartRate, 75);
      for (int c = 0; c < leads; ++c) beat.setMeasure(c, TBeat::rWaveTime, beat.time);
      study->beatList->addBeat(beat);
    }
    // One averaged beat per stage: 0.8 s with the R wave at 0.3 s.
    std::vector<std::vector<short>> block(leads, std::vector<short>(200));
    std::vector<const short*> blockChannels;
    for (auto& lead : block) blockChannels.push_back(lead.data());
    for (int s = 0; s < stages; ++s) {
      const double r = ecg.beatTime(static_cast<long>(s * stageSeconds / 0.8) + 5);
      for (int c = 0; c < leads; ++c)
        for (int i = 0; i < 200; ++i)
          block[c][i] = static_cast<short>(ecg.millivolts(c, r - 0.3 + i / 250.0) * perMillivolt);
      study->averages->appendChannels(blockChannels.data(), 200);
      TErgoProtocolStage* stage = study->protocol->insertStage(s);
      stage->setPhase(s == 0 ? 0 : s < 9 ? 1 : 2);
      stage->setDuration(stageSeconds);
    }
    study->protocol->setName("Bruce");
    static_cast<TValue*>(study->resultSet->getResult("PREDICTED_MAX_BPM"))->value = 165;
    static_cast<TValue*>(study->resultSet->getResult("PREDICTED_SUBMAX_BPM"))->value = 140;
  }

  TempDir folder;
  TVclErgoDatabase database;
  TErgoStudy* study;
};

int& storedId() {
  static int id = 0;
  return id;
}

BenchStudy& benchStudy() {
  static BenchStudy one;
  return one;
}

template <class View>
std::unique_ptr<View> shown(QSize size) {
  auto view = std::make_unique<View>(nullptr, benchStudy().study);
  view->resize(size);
  view->show();
  QApplication::processEvents();
  return view;
}

// The three views the study window builds with it, shown at their sizes in the window.
void BM_BuildViews(benchmark::State& state) {
  benchStudy();
  for (auto _ : state) {
    auto ecg = shown<TFrameECGView>(QSize(1700, 700));
    auto data = shown<TFrameDataView>(QSize(176, 900));
    auto averages = shown<TFrameAverageView>(QSize(1700, 300));
  }
}
BENCHMARK(BM_BuildViews)->Unit(benchmark::kMillisecond);

// A scroll step of 1 s through the 30-minute study with 13 leads in the view at 1920 x 1080:
// the strip redraws its picture and repaints.
void BM_EcgViewScroll(benchmark::State& state) {
  auto view = shown<TFrameECGView>(QSize(1920, 1080));
  auto* groups = view->findChild<QComboBox*>("cbChannels");
  groups->setCurrentIndex(6);
  emit groups->activated(6);
  TLinearEcgDisplay& display = *view->display();
  display.setVisibleChannel(view->leadChannel(12), true);
  const double last = benchStudy().study->signal->getDuration() - display.getViewDuration();
  double t = 0;
  for (auto _ : state) {
    display.setStartTime(t);
    display.repaint();
    t = t + 1 > last ? 0 : t + 1;
  }
  state.counters["leads"] = display.getVisibleChannelCount();
}
BENCHMARK(BM_EcgViewScroll)->Unit(benchmark::kMillisecond);

// The whole grid of 13 leads x 12 stages at the default cell size.
void BM_AverageGridPaint(benchmark::State& state) {
  auto view = shown<TFrameAverageView>(QSize(2400, 1700));
  QTableWidget& grid = *view->grid();
  view->findChild<QSplitter*>("Splitter1")->setSizes({1100, 1300});
  QApplication::processEvents();
  QWidget& cells = *grid.viewport();
  const QSize needed(grid.columnCount() * grid.horizontalHeader()->defaultSectionSize(),
                     grid.rowCount() * grid.verticalHeader()->defaultSectionSize());
  if (cells.width() < needed.width() || cells.height() < needed.height())
    state.SkipWithError("the grid does not show every cell");
  QImage picture(cells.size(), QImage::Format_RGB32);
  for (auto _ : state) cells.render(&picture);
  state.counters["cells"] = grid.rowCount() * grid.columnCount();
}
BENCHMARK(BM_AverageGridPaint)->Unit(benchmark::kMillisecond);

// The bench study, saved and given back to the database, for the window benchmarks (last).
int storedStudy() {
  BenchStudy& bench = benchStudy();
  if (bench.study) {
    const int id = bench.study->id;
    bench.database.saveStudy(*bench.study);
    bench.database.closeStudy(bench.study);
    bench.study = nullptr;
    storedId() = id;
  }
  return storedId();
}

// Opening the 30-minute study into its window: the database opens it, the window builds its
// views and shows them.
void BM_OpenStudyWindow(benchmark::State& state) {
  const int id = storedStudy();
  for (auto _ : state) {
    auto window = std::make_unique<TFormStudy>(nullptr, benchStudy().database.openStudy(id));
    window->resize(1920, 1080);
    window->show();
    QApplication::processEvents();
    state.PauseTiming();
    window->close();
    window.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenStudyWindow)->Unit(benchmark::kMillisecond);

// Switching between views once built: averaged beats, conclusion, back to the strip alone.
void BM_SwitchViews(benchmark::State& state) {
  auto window = std::make_unique<TFormStudy>(nullptr, benchStudy().database.openStudy(storedStudy()));
  window->resize(1920, 1080);
  window->show();
  QApplication::processEvents();
  const char* const names[] = {"averages", "conclusion", "averages"};
  size_t next = 0;
  for (auto _ : state) {
    window->showView(names[next]);
    QApplication::processEvents();
    next = (next + 1) % std::size(names);
  }
  window->close();
}
BENCHMARK(BM_SwitchViews)->Unit(benchmark::kMillisecond);

}  // namespace
