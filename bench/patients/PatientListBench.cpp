// The patient list over a database of 10,000 patients: filling it, and sorting it by a
// text column (surnames with accented capitals) and by number, the dialog shown.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLocale>

#include <memory>
#include <random>

#include "TFormPatientList.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "XmlStore.h"

namespace {

// Times filling and sorting the patient list dialog over generated patients. The first call to
// fixture() writes the patient table, opens it as a database and sets the global ergoDatabase.
// Both benchmarks call it before they create the dialog, and later calls reuse the same data.
constexpr int count = 10000;

class Fixture {
 public:
  Fixture() {
    std::filesystem::create_directories(folder / "data");
    const char* const surnames[] = {"Álvarez", "álvarez", "Bravo", "Ibáñez", "Núñez", "Ordóñez",
                                    "Zapata",  "Ébano",   "gómez", "Úbeda",  "Peña",  "Ortiz"};
    // The fixed seed yields the same sequence in each run, so timings of different runs compare
    // the same patients.
    std::mt19937 random(7);
    pugi::xml_document patients;
    pugi::xml_node table = xmlstore::createRoot(patients, "patientTable", true);
    for (int id = 1; id <= count; ++id) {
      PatientRecord patient;
      patient.id = id;
      patient.surname =
          std::string(surnames[random() % std::size(surnames)]) + " " + std::to_string(random() % 100000);
      patient.name = "Ana María";
      patient.hospitalID = "HC-" + std::to_string(random() % 1000000);
      TVclErgoDatabase::writePatientRecord(table.append_child("patient"), patient);
    }
    xmlstore::save(patients, folder / "data" / "PATIENTS");
    database = std::make_unique<TVclErgoDatabase>(folder / "data", folder / "DB.ini");
    ergoDatabase = database.get();
  }
  ~Fixture() { ergoDatabase = nullptr; }

 private:
  // Declared before the database, so it is constructed first and destroyed last: the folder
  // outlives the database opened in it.
  TempDir folder;
  std::unique_ptr<TVclErgoDatabase> database;
};

Fixture& fixture() {
  static Fixture data;
  return data;
}

void BM_FillList(benchmark::State& state) {
  fixture();
  TFormPatientList list;
  for (auto _ : state) list.fillList();
}
BENCHMARK(BM_FillList)->Unit(benchmark::kMillisecond);

void BM_SortList(benchmark::State& state) {
  fixture();
  TFormPatientList list;
  list.show();
  const int column = static_cast<int>(state.range(0));
  // Only the sort is timed. Without the untimed refill, each pass after the first would start from
  // rows the previous one had already sorted.
  for (auto _ : state) {
    state.PauseTiming();
    list.fillList();  // the database's order again
    state.ResumeTiming();
    list.listPatientsColumnClick(column);
  }
}
BENCHMARK(BM_SortList)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  // Set before the benchmarks run, so default-constructed QLocale objects are Spanish whatever the
  // machine's locale.
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
