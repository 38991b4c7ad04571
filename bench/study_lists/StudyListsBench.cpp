// The open-study browser and the study organizer over a data folder holding 10,000 studies
// (each with a 2,000-character conclusion and the header of its recording, which names the
// patient the study opens with) and 10,000 patients: filling each list, and the browser's
// search on one keystroke, each with the repaint that follows. The first fill reads every
// header; the later ones find them kept.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <memory>

#include "LargeDataFolder.h"
#include "TErgoProtocol.h"
#include "TFormOpenStudy.h"
#include "TFormStudyOrganizer.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

namespace {

constexpr int count = 10000;

const char* const surnames[] = {"García", "Álvarez", "Pérez", "Ñúñez", "Zapata", "Ibarra", "Sosa", "Ruiz"};

class Fixture {
 public:
  Fixture() {
    writeLargeDataFolder(
        data(), count,
        [](int id, StudyRecord& study, PatientRecord& patient) {
          study.status = 1 + id % 2;
          study.studyDateTime = study.recordingDateTime =
              "2025" + std::to_string(10 + id % 3) + std::to_string(10 + id % 18) + "101500";
          study.protocolType = TErgoProtocol::typeText(id % 4);
          patient.name = "Ana María " + std::to_string(id);
          patient.surname = std::string(surnames[id % 8]) + " " + std::to_string(id);
          patient.birthDate = "02/04/1961";
        },
        true);
    reopen();
  }

  void reopen() {
    ergoDatabase = nullptr;
    database.reset();
    database = std::make_unique<TVclErgoDatabase>(data(), folder / "DB.ini");
    ergoDatabase = database.get();
  }

  std::filesystem::path data() const { return folder / "data"; }

 private:
  TempDir folder;
  std::unique_ptr<TVclErgoDatabase> database;
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

void BM_BrowserFill(benchmark::State& state) {
  fixture();
  TFormOpenStudy browser;
  browser.show();
  for (auto _ : state) {
    browser.btSearchClearClick();
    QApplication::processEvents();  // the list repaints
  }
  state.counters["rows"] = browser.studies().rowCount();
}

// The first fill of a program's run: no header read yet.
void BM_BrowserFirstFill(benchmark::State& state) {
  Fixture& data = fixture();
  for (auto _ : state) {
    state.PauseTiming();
    data.reopen();
    auto browser = std::make_unique<TFormOpenStudy>();
    state.ResumeTiming();
    browser->show();  // fills the list
    QApplication::processEvents();
    state.PauseTiming();
    browser.reset();
    state.ResumeTiming();
  }
}

void BM_BrowserKeystroke(benchmark::State& state) {
  fixture();
  TFormOpenStudy browser;
  browser.show();
  auto* search = browser.findChild<QLineEdit*>("edSearchFilter");
  // Alternates between "a" (every row) and "ar" (the surnames with "ar").
  QTest::keyClick(search, Qt::Key_A);
  bool longer = false;
  for (auto _ : state) {
    QTest::keyClick(search, longer ? Qt::Key_Backspace : Qt::Key_R);
    QApplication::processEvents();
    longer = !longer;
  }
  state.counters["rows"] = browser.studies().rowCount();
}

void BM_OrganizerFill(benchmark::State& state) {
  fixture();
  TFormStudyOrganizer organizer;
  organizer.show();
  for (auto _ : state) {
    organizer.refreshList();
    QApplication::processEvents();
  }
  state.counters["rows"] = organizer.studies().rowCount();
}

}  // namespace

BENCHMARK(BM_BrowserFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserFirstFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BrowserKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OrganizerFill)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
