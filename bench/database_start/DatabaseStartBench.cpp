// Start of the database and one save of each index, on a data folder holding 10,000
// studies (each with a 2,000-character conclusion) and 10,000 patients.
#include <benchmark/benchmark.h>

#include <memory>

#include "LargeDataFolder.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

namespace {

// BM_Start also compares the id of the last study it reads with this number, so the studies in the
// folder must end with id 10000.
constexpr int count = 10000;

class Fixture {
 public:
  Fixture() {
    writeLargeDataFolder(data(), count, [](int id, StudyRecord& study, PatientRecord& patient) {
      study.status = 2;
      study.studyDateTime = study.recordingDateTime = "20250301101500";
      study.ECGResolution = "10";
      study.ECGGainMin = "-5.00";
      study.ECGGainMax = "5.00";
      study.doctorName = "Dra. Peña";
      study.indication = "Dolor precordial";
      study.protocolType = "TREADMILL";
      patient.name = "Ana María";
      patient.surname = "Gómez " + std::to_string(id);
      patient.birthDate = "1961-04-02";
      patient.address = "Av. Siempreviva 742";
    });
  }

  std::filesystem::path data() const { return folder / "data"; }
  std::filesystem::path settings() const { return folder / "DB.ini"; }

 private:
  TempDir folder;
};

// The static is built on the first call and then shared, so the 10,000 studies are written once
// per process and all three benchmarks work on the same folder.
Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_Start(benchmark::State& state) {
  // Builds the folder before the timed loop; otherwise the first pass would also time the writing
  // of the studies.
  fixture();
  for (auto _ : state) {
    auto database = std::make_unique<TVclErgoDatabase>(fixture().data(), fixture().settings());
    // From here to ResumeTiming the clock stands still, so only the constructor is measured, not
    // the walk through the index.
    state.PauseTiming();
    StudyRecord last;
    // Each step passes the record back in, and the record left after the final step is the one the
    // check below looks at.
    for (bool more = database->firstStudy(last); more; more = database->nextStudy(last)) {
    }
    if (last.id != count) state.SkipWithError("the study index was not read");
    // Destroyed while the clock is stopped, and before the next pass opens a database on the same
    // folder.
    database.reset();
    state.ResumeTiming();
  }
}

void BM_SaveStudyIndex(benchmark::State& state) {
  TVclErgoDatabase database(fixture().data(), fixture().settings());
  for (auto _ : state) database.saveStudyIndex();
  // Read after the loop, so it is the size of the index as the last save left it.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(fixture().data() / "STUDIES"));
}

void BM_SavePatientIndex(benchmark::State& state) {
  TVclErgoDatabase database(fixture().data(), fixture().settings());
  for (auto _ : state) database.savePatientIndex();
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(fixture().data() / "PATIENTS"));
}

}  // namespace

BENCHMARK(BM_Start)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveStudyIndex)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SavePatientIndex)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
