// The legitimate paths on recorded studies, after the checks of every study file: studies whose
// beats were deleted, restored or reclassified go through export, import into an empty and a full
// folder, a rebuild from nothing, the organizer's delete and a restore with their patients and
// recordings and without a note; a study cut short by a crash opens with what it holds.
#include <gmock/gmock.h>

#include "RecordedStudies.h"
#include "TBeat.h"
#include "TRawFileBeatList.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class StudyFilePaths : public RecordedStudies {
 protected:
  // For each indexed study: the patient it opens with, its beat count and its first samples.
  static std::map<int, std::string> shown(TVclErgoDatabase& db) {
    std::vector<int> ids;
    StudyRecord record;
    for (bool more = db.firstStudy(record); more; more = db.nextStudy(record)) ids.push_back(record.id);
    std::map<int, std::string> seen;
    for (const int id : ids) {
      TErgoStudy* study = db.openStudy(id);
      seen[id] = study->properties.at("patient/name") + " " + study->properties.at("patient/surname") +
                 " / " + std::to_string(study->beatList->getCount()) + " / " +
                 std::to_string(study->signal->getSample(0, 5000));
      db.closeStudy(study);
    }
    return seen;
  }

  // Replaces a text of the study's sample-file header, keeping the header's 4096 bytes.
  void replaceInHeader(int id, const std::string& from, const std::string& to) const {
    std::string ecg = bytes(file(id, ".ecg"));
    const size_t at = ecg.find(from);
    ASSERT_LT(at, 4096u);
    std::string header = ecg.substr(0, 4096);
    header.replace(at, from.size(), to);
    header.resize(4096, '\0');
    std::ofstream(file(id, ".ecg"), std::ios::binary) << header + ecg.substr(4096);
  }

  void replaceInFile(const fs::path& path, const std::string& after, const std::string& from,
                     const std::string& to) const {
    std::string text = bytes(path);
    const size_t at = text.find(from, text.find(after));
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary) << text;
  }
};

TEST_F(StudyFilePaths, EditedStudiesKeepTheirPatientsAndRecordingsOnEveryPathWithoutANote) {
  TVclErgoDatabase& db = open();
  TErgoStudy* edited = db.openStudy(2);
  edited->deleteBeat(10);
  edited->deleteBeat(11);
  edited->restoreBeat(10);
  db.saveStudy(*edited);
  db.closeStudy(edited);
  edited = db.openStudy(3);
  edited->reclassifyBeat(5, "ventricular");
  db.saveStudy(*edited);
  db.closeStudy(edited);
  const std::map<int, std::string> original = shown(db);
  ASSERT_EQ(original.size(), 4u);
  for (int id = 1; id <= 4; ++id)
    EXPECT_THAT(original.at(id), ::testing::StartsWith(fullName(id - 1) + " / "));
  const fs::path archive = temp / "cuatro.zip";
  db.exportStudies({"1", "2", "3", "4"}, archive.string());

  // Into an empty folder, then into the same folder now full.
  {
    TVclErgoDatabase other(temp / "otra", temp / "config" / "DB.ini");
    EXPECT_EQ(other.importArchive(archive.string()).numbers, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(shown(other), original);
    EXPECT_EQ(other.importArchive(archive.string()).numbers, (std::vector<int>{5, 6, 7, 8}));
    std::map<int, std::string> twice = original;
    for (int id = 1; id <= 4; ++id) twice[id + 4] = original.at(id);
    EXPECT_EQ(shown(other), twice);
    EXPECT_TRUE(other.getNotes().empty());
  }

  // Both indexes rebuilt from nothing at start; the organizer's delete; a restore.
  database.reset();
  fs::remove(data() / "STUDIES");
  fs::remove(data() / "PATIENTS");
  EXPECT_EQ(shown(open()), original);
  database->deleteStudy(2);
  database->rebuildStudyIndex();
  database->rebuildPatientIndex();
  std::map<int, std::string> left = original;
  left.erase(2);
  EXPECT_EQ(shown(*database), left);
  database->rebuildStudyIndex();
  database->rebuildPatientIndex();
  EXPECT_EQ(shown(*database), left);
  EXPECT_TRUE(database->getNotes().empty());
}

// A header that names nobody gets its patient's name from PATIENTS in the archive.
TEST_F(StudyFilePaths, AnExportedRecordingWhoseHeaderNamesNobodyCarriesItsPatientsName) {
  replaceInHeader(1, "<name>Ana</name>", "<name></name>");
  replaceInHeader(1,
                  "<surname>Garc\xed"
                  "a</surname>",
                  "<surname></surname>");
  const std::string recording = bytes(file(1, ".ecg"));
  TVclErgoDatabase& db = open();
  EXPECT_EQ(patientOf(db, 1), "Ana García");
  db.exportStudies({"1"}, (temp / "uno.zip").string());
  EXPECT_EQ(bytes(file(1, ".ecg")), recording);
  TVclErgoDatabase other(temp / "otra", temp / "config" / "DB.ini");
  EXPECT_EQ(other.importArchive((temp / "uno.zip").string()).numbers, std::vector<int>{1});
  EXPECT_EQ(patientOf(other, 1), "Ana García");
}

// A test ended by a crash: the study document saved at the last stage change, status NEW_STUDY,
// the recording cut before the events and trend points saved, the averaged beats ending within
// a block. It opens with its header's patient and its whole averaged beats; the cut block is
// dropped with a note.
TEST_F(StudyFilePaths, AStudyCutShortByACrashOpensWithItsHeadersPatientAndWholeAveragedBeats) {
  replaceInFile(data() / "STUDIES", "<study id=\"4\">", "PROCESSED_STUDY", "NEW_STUDY");
  replaceInFile(file(4, ".study"), "", "PROCESSED_STUDY", "NEW_STUDY");
  replaceInFile(data() / "PATIENTS", "<patient id=\"4\">", "Diego", "Zoe");
  fs::resize_file(file(4, ".ecg"), 4096 + 13 * 2 * 250 * 150);  // 150 s of 300
  const uintmax_t averages = fs::file_size(file(4, ".averages"));
  std::ofstream(file(4, ".averages"), std::ios::binary | std::ios::app) << std::string(1000, '\1');

  TVclErgoDatabase& db = open();
  TErgoStudy* study = db.openStudy(4);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->status, TErgoStudy::newStudy);
  EXPECT_EQ(study->properties.at("patient/name"), "Diego");
  EXPECT_EQ(study->averages->getSampleCount(), 5 * 200);
  db.closeStudy(study);
  EXPECT_EQ(fs::file_size(file(4, ".averages")), averages);
  ASSERT_EQ(db.getNotes().size(), 2u);
  EXPECT_THAT(db.getNotes()[0], HasSubstr("\"PATIENTS\" nombra \"Zoe Núñez\" al paciente del estudio 4"));
  EXPECT_EQ(db.getNotes()[1],
            "El archivo \"00000004.averages\" del estudio 4 terminaba en latidos promediados "
            "incompletos, que se quitaron.");
}

}  // namespace
