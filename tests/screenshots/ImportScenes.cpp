// The import window over a folder of recordings: the stored MIT-BIH 119 and demonstration
// studies under names of their own, three more recordings, one with a damaged header and
// one without a valid recording time, in Spanish and in English.
#include <QTreeWidget>

#include <fstream>

#include "AcquisitionRecord.h"
#include "IniSettings.h"
#include "Scene.h"
#include "SceneDatabase.h"
#include "SceneSupport.h"
#include "StartupLabels.h"
#include "TErgoStudy.h"
#include "TFormImport.h"

namespace {

namespace fs = std::filesystem;

struct Recording {
  const char* file;
  const char* name;
  const char* surname;
  const char* recorded;
};

const Recording recordings[] = {
    {"ERGO0031", "Ana María", "Álvarez", "20090312101500"},
    {"ERGO0032", "Joaquín", "Núñez", "20090315094000"},
    {"ERGO0033", "Lucía", "Peña", "00000000000000"},
};

// The files of the database's study under the base name in the folder.
void copyStudy(const fs::path& data, const fs::path& folder, const std::string& base) {
  for (const auto& entry : fs::directory_iterator(data))
    if (entry.path().stem() == "00000001" && entry.is_regular_file())
      fs::copy_file(entry.path(), folder / (base + entry.path().extension().string()));
}

// A folder of recordings beside the scene's database.
fs::path recordingFolder(SceneDatabase& scene, const SceneContext& context) {
  useStartupLabels();
  const fs::path folder = scene.path("Grabaciones");
  fs::create_directories(folder);
  if (fs::exists(context.mitdb119 / "00000001.study")) copyStudy(context.mitdb119, folder, "ERGO0029");
  if (fs::exists(context.demo / "00000001.study")) copyStudy(context.demo, folder, "ERGO0030");
  for (const Recording& recording : recordings) {
    SceneDatabase made;
    PatientRecord patient;
    patient.name = recording.name;
    patient.surname = recording.surname;
    made.database.addPatient(patient);
    StudyRecord record = acquisitionRecord();
    record.recordingDateTime = recording.recorded;
    TErgoStudy* study = made.database.createStudy(record);
    study->status = TErgoStudy::processedStudy;
    made.database.saveStudy(*study);
    made.database.closeStudy(study);
    copyStudy(made.database.getDataFolder(), folder, recording.file);
  }
  std::ofstream(folder / "ERGO0034.ecg") << "<ergoFile><patient><name>Hugo";
  return folder;
}

QImage importScene(const SceneContext& context, const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  SceneDatabase scene;
  const fs::path settingsRoot = IniSettings::root();
  IniSettings::setRoot(scene.path("settings"));
  const fs::path folder = recordingFolder(scene, context);
  IniSettings(IniSettings::fileForKey(TFormImport::registryKey))
      .write(TFormImport::settingsSection, "LastLocation", folder.string());
  TFormImport dialog;
  dialog.show();
  auto* list = dialog.findChild<QTreeWidget*>("fileList");
  if (list->topLevelItemCount() > 1) list->topLevelItem(1)->setSelected(true);
  const QImage image = grab(dialog);
  IniSettings::setRoot(settingsRoot);
  return image;
}

const SceneRegistration spanish("import-es", [](const SceneContext& c) { return importScene(c, "es"); });
const SceneRegistration english("import-en", [](const SceneContext& c) { return importScene(c, "en"); });

}  // namespace
