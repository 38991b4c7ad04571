// Faults of a hospital's worst day on recorded studies: files swapped between two patients'
// studies, emptied, deleted or unreadable. A file that is not its study's is refused at opening,
// export and import alike, naming the files as the user has them; what can be made anew or set
// aside is, with a note; a rebuild goes past what it cannot read and names what it leaves out.
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <iostream>
#include <optional>

#include "ErrorText.h"
#include "RecordedStudies.h"
#include "TFormErgoReport.h"
#include "TZipFileCreator.h"
#include "TfrObjectRegistry.h"
#include "TfrSingleBeatView.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class StudyFileRefusals : public RecordedStudies {
 protected:
  fs::path archive() const { return temp / "estudios.zip"; }

  // An archive of studies 1 and 2 as stored now, their members under their own numbers.
  void archiveStudiesOneAndTwo() const {
    TZipFileCreator creator;
    for (const int id : {1, 2})
      for (const char* extension : {".study", ".ecg", ".beats", ".class", ".averages", ".events", ".report"})
        creator.AddFile(file(id, extension).string());
    creator.SetComment("[ergoArchive]\nStudyID=1\nStudyID=2\n \n");
    creator.SaveToFile(archive().string());
  }
};

TEST_F(StudyFileRefusals, ARecordingSwappedBetweenTwoStudiesIsRefusedAtExportAndImportAndNothingIsWritten) {
  // A folder that already holds studies, to import into.
  const fs::path other = temp / "otra";
  fs::copy(data(), other, fs::copy_options::recursive);
  swapFiles(1, 2, ".ecg");
  TVclErgoDatabase& db = open();
  const std::string refused =
      "El archivo \"" + file(1, ".ecg").string() + "\" no es del estudio 1: su cabecera indica el estudio 2.";
  EXPECT_EQ(errorText([&] { db.openStudy(1); }), refused);
  EXPECT_EQ(errorText([&] { db.exportStudies({"3", "1"}, archive().string()); }), refused);
  EXPECT_FALSE(fs::exists(archive()));

  archiveStudiesOneAndTwo();
  database.reset();
  const auto before = contents(other);
  TVclErgoDatabase& target = open(other);
  EXPECT_EQ(errorText([&] { target.importArchive(archive().string()); }),
            "El archivo \"00000001.ecg\" no es del estudio 1: su cabecera indica el estudio 2.");
  // Loose files of study 1 with study 2's recording.
  const fs::path loose = temp / "sueltos";
  fs::create_directories(loose);
  for (const char* extension : {".study", ".ecg", ".beats", ".class", ".averages"})
    fs::copy_file(file(1, extension), loose / (std::string("prueba") + extension));
  EXPECT_EQ(errorText([&] { target.importStudyFiles((loose / "prueba.*").string()); }),
            "El archivo \"" + (loose / "prueba.ecg").string() +
                "\" no es del estudio 1: su cabecera indica el estudio 2.");
  database.reset();
  EXPECT_EQ(contents(other), before);
}

TEST_F(StudyFileRefusals, ABeatFileOfAnotherStudyIsRefusedNamingBothFiles) {
  swapFiles(1, 2, ".beats");
  TVclErgoDatabase& db = open();
  // Whichever file it contradicts first: the study's heart-rate trend, or its recording, which
  // the other study's beats may outlast.
  for (const int id : {1, 2}) {
    SCOPED_TRACE(id);
    const std::string refusal = errorText([&] { db.openStudy(id); });
    const std::string beats = "Los archivos \"" + file(id, ".beats").string() + "\" y \"";
    const std::string study = " del estudio " + std::to_string(id) + " no concuerdan: ";
    EXPECT_THAT(refusal, ::testing::AnyOf(HasSubstr(beats + file(id, ".study").string() + "\"" + study +
                                                    "la tendencia de frecuencia cardíaca tiene un punto en "),
                                          HasSubstr(beats + file(id, ".ecg").string() + "\"" + study +
                                                    "hay latidos hasta ")));
  }
  EXPECT_TRUE(db.getNotes().empty());
}

TEST_F(StudyFileRefusals, AnEmptiedOrCutAveragedBeatFileIsSetAsideWithANoteAndTheReportDrawsNoBeat) {
  const std::string whole = bytes(file(1, ".averages"));
  ASSERT_EQ(whole.size(), 5u * 200 * 13 * 2);  // five stages, 0.8 s of thirteen leads at 250 Hz
  for (const size_t kept : {size_t(0), whole.size() / 2}) {
    SCOPED_TRACE(kept);
    std::ofstream(file(1, ".averages"), std::ios::binary) << whole.substr(0, kept);
    TVclErgoDatabase& db = open();
    TErgoStudy* study = db.openStudy(1);
    ASSERT_NE(study, nullptr);
    ASSERT_EQ(db.getNotes().size(), 1u);
    EXPECT_THAT(db.getNotes()[0],
                HasSubstr("\"00000001.averages\" del estudio 1 no se pudo leer (sus " + std::to_string(kept) +
                          " bytes no son los latidos promediados de "
                          "las 5 etapas)"));
    EXPECT_EQ(bytes(data() / "00000001.averages.damaged"), whole.substr(0, kept));
    TFormErgoReport form;
    form.setStudy(study);
    std::vector<std::string> memo;
    for (form.stageIndex = 0; form.stageIndex < 5; ++form.stageIndex) {
      std::unique_ptr<TfrView> view = frCreateObject(gtAddIn, "TfrSingleBeatView");
      view->Name = "BeatAverageGraphic";
      form.report1EnterRect(memo, *view);
      EXPECT_TRUE(static_cast<TfrSingleBeatView&>(*view).samples.empty()) << form.stageIndex;
    }
    db.closeStudy(study);
    // One set-aside per damage: the empty file that took its place opens as it is.
    TVclErgoDatabase& reopened = open();
    study = reopened.openStudy(1);
    ASSERT_NE(study, nullptr);
    reopened.closeStudy(study);
    EXPECT_TRUE(reopened.getNotes().empty());
    EXPECT_FALSE(fs::exists(data() / "00000001.averages.damaged.2"));
    fs::remove(data() / "00000001.averages.damaged");
  }
}

TEST_F(StudyFileRefusals, ADeletedEventOrReportFileOfAProcessedStudyIsMadeAnewWithANote) {
  for (const char* extension : {".events", ".report"}) {
    SCOPED_TRACE(extension);
    fs::remove(file(2, extension));
    TVclErgoDatabase& db = open();
    TErgoStudy* study = db.openStudy(2);
    ASSERT_NE(study, nullptr);
    db.closeStudy(study);
    EXPECT_EQ(db.getNotes(),
              std::vector<std::string>{"Faltaba el archivo \"00000002" + std::string(extension) +
                                       "\" del estudio 2; se empezó uno vacío."});
    EXPECT_TRUE(fs::exists(file(2, extension)));
  }
}

TEST_F(StudyFileRefusals, ARebuildNamesARecordingLeftWithoutItsStudyDocument) {
  fs::remove(file(3, ".study"));
  TVclErgoDatabase& db = open();
  db.rebuildStudyIndex();
  db.rebuildPatientIndex();
  StudyRecord record;
  std::vector<int> listed;
  for (bool more = db.firstStudy(record); more; more = db.nextStudy(record)) listed.push_back(record.id);
  EXPECT_EQ(listed, (std::vector<int>{1, 2, 4}));
  ASSERT_EQ(db.getNotes().size(), 1u);
  EXPECT_THAT(db.getNotes()[0],
              ::testing::MatchesRegex("El índice de estudios se rehízo sin estos archivos, que siguen en la "
                                      "carpeta de datos:\n\"00000003.ecg\": un registro sin su documento de "
                                      "estudio, de \"Carla Martín\", grabado el [0-9]{2}/[0-9]{2}/[0-9]{4} "
                                      "[0-9]{2}:[0-9]{2}"));
}

// What a delete cut short leaves: a recorded study's document without its recording, and files
// whose document and recording are gone, are named by the rebuild and not listed.
TEST_F(StudyFileRefusals, ARebuildNamesStudiesWithoutTheirFilesAndFilesOfNoStudy) {
  for (const char* extension : {".ecg", ".beats", ".class", ".averages", ".events", ".report"})
    fs::remove(file(2, extension));
  fs::remove(file(3, ".study"));
  fs::remove(file(3, ".ecg"));
  TVclErgoDatabase& db = open();
  db.rebuildStudyIndex();
  StudyRecord record;
  std::vector<int> listed;
  for (bool more = db.firstStudy(record); more; more = db.nextStudy(record)) listed.push_back(record.id);
  EXPECT_EQ(listed, (std::vector<int>{1, 4}));
  ASSERT_EQ(db.getNotes().size(), 1u);
  const std::string note = db.getNotes()[0];
  EXPECT_NE(note.find("\n\"00000002.study\": un documento sin el archivo \"00000002.ecg\" de su estudio"),
            std::string::npos)
      << note;
  for (const char* extension : {".beats", ".class", ".averages", ".events", ".report"})
    EXPECT_NE(note.find("\n\"00000003" + std::string(extension) + "\": un archivo de ningún estudio"),
              std::string::npos)
        << note;
}

// A recording cut within its header, emptied, whose header is not XML, or a folder in its place
// is named by the rebuild of the patient index with why, and its study keeps the patient it had.
TEST_F(StudyFileRefusals, ARebuildNamesEveryRecordingItCannotRead) {
  const std::string recording = bytes(file(3, ".ecg"));
  const std::pair<std::optional<std::string>, std::string> cases[] = {
      {recording.substr(0, 1000), "está cortado dentro de su cabecera"},
      {"", "está vacío"},
      {std::string(4096, 'x') + recording.substr(4096), "su cabecera no se puede leer"},
      {std::nullopt, "es una carpeta, no un archivo"},
  };
  for (const auto& [damaged, why] : cases) {
    SCOPED_TRACE(why);
    fs::remove_all(file(3, ".ecg"));
    if (damaged)
      std::ofstream(file(3, ".ecg"), std::ios::binary) << *damaged;
    else
      fs::create_directory(file(3, ".ecg"));
    TVclErgoDatabase& db = open();
    db.rebuildPatientIndex();
    EXPECT_EQ(db.getNotes(), std::vector<std::string>{"El índice de pacientes se rehízo sin poder leer estos "
                                                      "registros; sus pacientes quedan como estaban:\n"
                                                      "\"00000003.ecg\": " +
                                                      why});
    PatientRecord patient;
    ASSERT_TRUE(db.findPatient(3, patient));
    EXPECT_EQ(patient.name.str(), "Carla");
  }
}

// Run as a user other than the superuser, who reads every file whatever its permissions.
TEST_F(StudyFileRefusals, EveryRebuildGoesPastAnUnreadableRecordingListingTheOthersAndNamingIt) {
  for (const auto& entry : fs::recursive_directory_iterator(temp.path()))
    fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0777) : fs::perms(0666));
  fs::permissions(temp.path(), fs::perms(0777));
  fs::permissions(file(3, ".ecg"), fs::perms::none);
  fs::remove(data() / "PATIENTS");
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
        std::string failure;
        try {
          // PATIENTS missing: rebuilt at start; then "Restablecer datos".
          TVclErgoDatabase db(data(), data() / "DB.ini");
          db.rebuildStudyIndex();
          db.rebuildPatientIndex();
          std::vector<std::string> names;
          StudyRecord record;
          for (bool more = db.firstStudy(record); more; more = db.nextStudy(record)) {
            PatientRecord patient;
            names.push_back(db.findStudyPatient(record, patient) ? patient.name.str() : "-");
          }
          if (names != std::vector<std::string>{"Ana", "Bruno", "-", "Diego"}) failure += "names listed\n";
          const std::string unreadable =
              "\"00000003.ecg\": No se puede abrir el archivo \"" + file(3, ".ecg").string() + "\"";
          int naming = 0;
          for (const std::string& note : db.getNotes()) naming += note.find(unreadable) != std::string::npos;
          if (naming != 1) failure += "notes naming it: " + std::to_string(naming) + "\n";  // told once
        } catch (const std::exception& error) {
          failure += error.what();
        }
        std::cerr << failure;
        std::_Exit(failure.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
