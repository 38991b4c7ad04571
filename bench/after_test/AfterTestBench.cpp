// After-test processing of a recorded 20-minute 13-lead study (synthetic ECG with a slow RR
// modulation, every beat detected): the classification, storing, reopening and analyses the
// new-study action runs before the study window opens. The counter "longest_gap_s" is the
// longest wait between two progress reports, each of which repaints the progress panel.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "AcquisitionRecord.h"
#include "AfterTestProcessing.h"
#include "IBeatClassificatorObserver.h"
#include "StartupLabels.h"
#include "SyntheticEcg.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

class GapWatch : public IBeatClassificatorObserver {
 public:
  void onProgress(TBeatClassificator*, const std::string&, double) override {
    const auto now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double>(now - last).count());
    last = now;
  }
  Clock::time_point last = Clock::now();
  double longest = 0;
};

TErgoStudy* recordStudy(TVclErgoDatabase& database) {
  PatientRecord patient;
  patient.surname = "Banco";
  database.addPatient(patient);
  StudyRecord record = acquisitionRecord();
  record.status = TErgoStudy::acquiredStudy;
  TErgoStudy* study = database.createStudy(record);
  const int leads = study->signal->getChannelCount();
  const double perMillivolt = 1 / study->signal->getLSB();
  const SyntheticEcg ecg(leads, SyntheticEcg::Options{.rrVariation = 0.05, .wander = 0.05});
  constexpr int rate = 250;
  constexpr long frames = 20L * 60 * rate;
  appendSyntheticEcg(*study->signal, ecg, frames, rate, perMillivolt);
  for (long k = 0; ecg.beatTime(k) + 0.5 < frames / static_cast<double>(rate); ++k) {
    TBeat beat(static_cast<int>(k), study->signal);
    beat.time = ecg.beatTime(k);
    beat.duration = 0.1;
    beat.setGlobalValue(TBeat::rrInterval, k ? beat.time - ecg.beatTime(k - 1) : 0.8);
    for (int c = 0; c < leads; ++c) beat.setMeasure(c, TBeat::rWaveTime, beat.time);
    study->beatList->addBeat(beat);
  }
  database.saveStudy(*study);
  return study;
}

void BM_AfterTestProcessing(benchmark::State& state) {
  useStartupLabels();
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    TempDir folder;
    {
      TVclErgoDatabase database(folder / "data", folder / "DB.ini");
      TErgoStudy* study = recordStudy(database);
      GapWatch watch;
      state.ResumeTiming();
      TErgoStudy* reopened = processRecordedStudy(database, study, &watch);
      state.PauseTiming();
      longest = std::max(longest, watch.longest);
      if (reopened) database.closeStudy(reopened);
    }
    state.ResumeTiming();
  }
  state.counters["longest_gap_s"] = longest;
}
BENCHMARK(BM_AfterTestProcessing)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
