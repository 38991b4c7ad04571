// The open-study browser and the study organizer over a database of ten studies (the
// stored MIT-BIH 119 and demonstration studies among them), in Spanish and in English.
#include <QHeaderView>
#include <QTreeView>

#include "AcquisitionRecord.h"
#include "Scene.h"
#include "SceneDatabase.h"
#include "SceneSupport.h"
#include "StartupLabels.h"
#include "TErgoStudy.h"
#include "TFormOpenStudy.h"
#include "TFormStudyOrganizer.h"
#include "TVclErgoDatabase.h"

namespace {

// Fills a scratch database with eight invented patients, one study each, then imports up to two
// recorded studies, and pictures two dialogs over the result. Both scene functions follow one
// path: language, database, studies, dialog, row selection, grab. The dialogs receive no database
// argument, and rows are chosen by position, so the pictures depend on what addStudies stored
// beforehand.
struct Entry {
  const char* name;
  const char* surname;
  const char* date;
  const char* type;
  int status;
};

const Entry entries[] = {
    {"Ana María", "Álvarez", "20250203091500", "TREADMILL", TErgoStudy::processedStudy},
    {"Luis", "Bravo", "20250203104000", "TREADMILL", TErgoStudy::processedStudy},
    {"Sara", "Ibáñez", "20250204083000", "ERGOMETER", TErgoStudy::processedStudy},
    {"Joaquín", "Núñez", "20250205111000", "ECG", TErgoStudy::acquiredStudy},
    {"Eva", "Zapata", "20250206094500", "TREADMILL", TErgoStudy::processedStudy},
    {"Martín", "García Ruiz", "20250207101500", "ERGOMETER", TErgoStudy::acquiredStudy},
    {"Lucía", "Peña", "20250210090000", "TREADMILL", TErgoStudy::processedStudy},
    {"Hugo", "Sosa", "20250211160500", "ECG", TErgoStudy::newStudy},
};

// Stores the entries' studies followed by the stored studies of the context.
void addStudies(TVclErgoDatabase& database, const SceneContext& context) {
  useStartupLabels();
  for (const Entry& entry : entries) {
    PatientRecord patient;
    patient.name = entry.name;
    patient.surname = entry.surname;
    database.addPatient(patient);
    StudyRecord record = acquisitionRecord();
    record.studyDateTime = record.recordingDateTime = entry.date;
    record.protocolType = entry.type;
    TErgoStudy* study = database.createStudy(record);
    // The status is set on the open study after its creation, so it must come before saveStudy to
    // be stored; closing comes last because it gives the pointer up.
    study->status = entry.status;
    database.saveStudy(*study);
    database.closeStudy(study);
  }
  // A folder without study 1 is skipped, so the list can hold eight, nine or ten studies. The
  // wildcard takes in every file of the study, whatever its extension.
  for (const std::filesystem::path& stored : {context.mitdb119, context.demo})
    if (std::filesystem::exists(stored / "00000001.study"))
      database.importStudyFiles((stored / "00000001.*").string());
}

// Select without Clear adds to the selection, so {1, 2} ends with both rows marked; the Rows flag
// widens each column 0 index to the whole row. Rows count from zero.
void selectRows(QTreeView& list, std::initializer_list<int> rows) {
  for (const int row : rows)
    list.selectionModel()->select(list.model()->index(row, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QImage browserScene(const SceneContext& context, const std::string& language) {
  // Named so that it lives until the function returns, which covers building the dialog as well as
  // grabbing it.
  const SceneLanguage sceneLanguage(language);
  SceneDatabase scene;
  addStudies(scene.database, context);
  // Declared after the database, so the dialog is destroyed first.
  TFormOpenStudy dialog;
  dialog.show();
  auto* list = dialog.findChild<QTreeView*>("listStudies");
  list->setCurrentIndex(list->model()->index(2, 0));
  selectRows(*list, {2});
  return grab(dialog);
}

QImage organizerScene(const SceneContext& context, const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  SceneDatabase scene;
  addStudies(scene.database, context);
  TFormStudyOrganizer dialog;
  dialog.retranslateUi();
  dialog.show();
  // Comes before the selection because selectRows goes by position, and a click that reorders the
  // list would change which studies rows 1 and 2 are.
  dialog.listStudiesColumnClick(1);
  auto* list = dialog.findChild<QTreeView*>("listStudies");
  selectRows(*list, {1, 2});
  return grab(dialog);
}

// The registrations are namespace-scope objects, built before main in the usual case; the lambda
// puts off creating widgets until the scene is called with its context.
const SceneRegistration browserEs("open-study-es",
                                  [](const SceneContext& context) { return browserScene(context, "es"); });
const SceneRegistration browserEn("open-study-en",
                                  [](const SceneContext& context) { return browserScene(context, "en"); });
const SceneRegistration organizerEs("study-organizer-es", [](const SceneContext& context) {
  return organizerScene(context, "es");
});
const SceneRegistration organizerEn("study-organizer-en", [](const SceneContext& context) {
  return organizerScene(context, "en");
});

}  // namespace
