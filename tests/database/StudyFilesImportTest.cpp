#include <gtest/gtest.h>

#include "StudyFixture.h"

namespace {

namespace fs = std::filesystem;

// Study 1 of Ana with samples and beats, its files copied into a folder as "prueba.*".
class StudyFilesImport : public StudyFixture {
 protected:
  StudyFilesImport() {
    TVclErgoDatabase& database = open();
    TErgoStudy* study = newStudy(database, "Ana");
    appendSamples(*study, 500);
    addBeats(*study, 4);
    database.saveStudy(*study);
    database.closeStudy(study);
    fs::create_directories(folder());
    for (const char* extension : {".study", ".ecg", ".beats"})
      fs::copy_file(path(std::string("00000001") + extension),
                    folder() / (std::string("prueba") + extension));
  }

  fs::path folder() const { return temp / "grabaciones"; }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(folder() / name, std::ios::binary) << bytes;
  }
  // Every path under the temporary folder outside the data folder.
  std::vector<std::string> outsideDataFolder() const {
    std::vector<std::string> paths;
    for (const auto& entry : fs::recursive_directory_iterator(temp.path()))
      if (!entry.path().string().starts_with(dataFolder().string())) paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
  }
};

TEST_F(StudyFilesImport, EveryFileLandsInTheDataFolderUnderTheNewNumber) {
  const std::string samples = read("00000001.ecg");
  put("prueba.a.ecg", std::string(4096 + 26, 'x'));  // same extension, another base name
  put("prueba.\\..\\..\\fuera", "a");
  put("prueba..", "b");
  const std::vector<std::string> outside = outsideDataFolder();

  EXPECT_EQ(db->importStudyFiles((folder() / "prueba.*").string()), 2);
  EXPECT_EQ(outsideDataFolder(), outside);
  EXPECT_EQ(read("00000002.ecg").substr(4096), samples.substr(4096));
  EXPECT_EQ(read("00000002.beats"), read("00000001.beats"));
  EXPECT_EQ(read("00000002.\\fuera"), "a");
  EXPECT_EQ(read("00000002."), "b");
  StudyRecord record;
  ASSERT_TRUE(db->firstStudy(record) && db->nextStudy(record));
  EXPECT_EQ(record.id, 2);
  PatientRecord patient;
  ASSERT_TRUE(db->findPatient(2, patient));
  EXPECT_EQ(patient.name.str(), "Ana");
}

TEST_F(StudyFilesImport, AStudyDocumentThatDoesNotReadRegistersNothingAndLeavesNothing) {
  put("prueba.study", "<ergoStudy><patientId>");
  const auto before = folderContents();
  EXPECT_EQ(db->importStudyFiles((folder() / "prueba.*").string()), 0);
  EXPECT_EQ(folderContents(), before);
  StudyRecord record;
  ASSERT_TRUE(db->firstStudy(record));
  EXPECT_FALSE(db->nextStudy(record));
}

}  // namespace
