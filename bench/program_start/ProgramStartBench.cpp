// From start to the main window shown: the database over 10,000 studies and 10,000
// patients, the main window and the dialogs that live for the whole run, one round of
// events. The data folder is the desktop's data folder, pointed into a temporary folder.
#include <benchmark/benchmark.h>

#include <QApplication>

#include "LargeDataFolder.h"
#include "ProgramForms.h"
#include "TMainForm.h"
#include "TempDir.h"

namespace {

void BM_ProgramStart(benchmark::State& state) {
  TempDir home;
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString((home / "data").string()));
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home / "config").string()));
  writeLargeDataFolder(TVclErgoDatabase::defaultDataFolder(), 10000,
                       [](int id, StudyRecord& study, PatientRecord& patient) {
                         study.status = 2;
                         study.studyDateTime = study.recordingDateTime = "20250301101500";
                         study.protocolType = "TREADMILL";
                         patient.name = "Ana María";
                         patient.surname = "Gómez " + std::to_string(id);
                       });
  for (auto _ : state) {
    createProgramForms();
    MainForm->showMaximized();
    QCoreApplication::processEvents();
    state.PauseTiming();
    destroyProgramForms();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ProgramStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
