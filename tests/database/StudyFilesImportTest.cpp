#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "ErrorText.h"
#include "StudyFixture.h"
#include "SyntheticEcg.h"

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

// Only the study's own files are taken: its base name and a study file's extension. Files whose
// names merely begin with it ("prueba.2023.events", another patient's) stay where they are.
TEST_F(StudyFilesImport, TheStudysOwnFilesLandInTheDataFolderUnderTheNewNumber) {
  const std::string samples = read("00000001.ecg");
  fs::copy_file(path("00000001.averages"), folder() / "prueba.averages");
  put("prueba.a.ecg", std::string(4096 + 26, 'x'));  // same extension, another base name
  put("prueba.2023.events", "<eventList/>");
  put("prueba.\\..\\..\\fuera", "a");
  put("prueba..", "b");
  const std::vector<std::string> outside = outsideDataFolder();

  EXPECT_EQ(db->importStudyFiles((folder() / "prueba.*").string()), 2);
  EXPECT_EQ(outsideDataFolder(), outside);
  EXPECT_EQ(read("00000002.ecg").substr(4096), samples.substr(4096));
  EXPECT_EQ(read("00000002.beats"), read("00000001.beats"));
  EXPECT_NE(read("00000002.events"), "<eventList/>");
  for (const char* name : {"00000002.2023.events", "00000002.a.ecg", "00000002.\\fuera", "00000002."})
    EXPECT_FALSE(fs::exists(path(name))) << name;

  StudyRecord record;
  ASSERT_TRUE(db->firstStudy(record) && db->nextStudy(record));
  EXPECT_EQ(record.id, 2);
  PatientRecord patient;
  ASSERT_TRUE(db->findPatient(2, patient));
  EXPECT_EQ(patient.name.str(), "Ana");
}

TEST_F(StudyFilesImport, AStudyDocumentThatDoesNotReadIsToldAndLeavesNothing) {
  put("prueba.study", "<ergoStudy><patientId>");
  const auto before = folderContents();
  EXPECT_EQ(errorText([&] { db->importStudyFiles((folder() / "prueba.*").string()); }),
            "El archivo \"" + (folder() / "prueba.study").string() +
                "\" no se pudo leer (no es un documento XML bien formado).");
  EXPECT_EQ(folderContents(), before);
  StudyRecord record;
  ASSERT_TRUE(db->firstStudy(record));
  EXPECT_FALSE(db->nextStudy(record));
}

// Study 1 of a workstation whose data folder is `data`: 60 s of synthetic ECG with a beat
// on every QRS complex, closed.
void recordWorkstationStudy(const fs::path& data, const std::string& patientName,
                            const SyntheticEcg::Options& rhythm) {
  TVclErgoDatabase database(data, data / "DB.ini");
  PatientRecord patient;
  patient.name = patientName;
  database.addPatient(patient);
  StudyRecord record = acquisitionRecord();
  TErgoStudy* study = database.createStudy(record);
  const SyntheticEcg ecg(13, rhythm);
  appendSyntheticEcg(*study->signal, ecg, 60 * 250, 250, 204.8);
  for (int k = 0; ecg.beatTime(k) < 59.5; ++k) {
    TBeat beat(k, study->signal);
    beat.time = ecg.beatTime(k) - 0.25;
    beat.duration = 0.6;
    for (int c = 0; c < 13; ++c) beat.setMeasure(c, TBeat::fiducialTime, ecg.beatTime(k) + 0.01);
    study->beatList->addBeat(beat);
  }
  study->classification->createNewClass()->addBeat(3);
  study->classification->save();
  database.saveStudy(*study);
  database.closeStudy(study);
}

// Every workstation has a study 1: the files of one with the recording of another are not
// one study. A workstation's own files are taken.
TEST_F(StudyFilesImport, FilesOfAnotherWorkstationsRecordingAreRefusedNamingThem) {
  SyntheticEcg::Options slow, fast;
  slow.rr = 0.95;
  fast.rr = 0.62;
  fast.rrVariation = 0.04;
  recordWorkstationStudy(temp / "a", "Marta", slow);
  recordWorkstationStudy(temp / "b", "Julia", fast);
  const fs::path mixed = temp / "mezcla";
  fs::create_directories(mixed);
  for (const char* extension : {".study", ".beats", ".class", ".averages", ".events", ".report"})
    fs::copy_file(temp / "a" / (std::string("00000001") + extension),
                  mixed / (std::string("00000001") + extension));
  fs::copy_file(temp / "b" / "00000001.ecg", mixed / "00000001.ecg");

  const auto before = folderContents();
  const std::string message = errorText([&] { db->importStudyFiles((mixed / "00000001.*").string()); });
  EXPECT_TRUE(message.starts_with("Los archivos \"" + (mixed / "00000001.beats").string() + "\" y \"" +
                                  (mixed / "00000001.ecg").string() + "\" del estudio "))
      << message;
  EXPECT_NE(message.find("no caen en los complejos QRS del registro."), std::string::npos) << message;
  EXPECT_EQ(folderContents(), before);

  // The stranger's recording flat for its second half (electrodes off): a flat stretch votes
  // neither way.
  std::string flat;
  {
    std::ifstream in(temp / "b" / "00000001.ecg", std::ios::binary);
    flat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const size_t half =
      TVclErgoDatabase::ecgHeaderSize + (flat.size() - TVclErgoDatabase::ecgHeaderSize) / 26 / 2 * 26;
  std::fill(flat.begin() + static_cast<long>(half), flat.end(), '\0');
  std::ofstream(mixed / "00000001.ecg", std::ios::binary) << flat;
  const std::string flatMessage = errorText([&] { db->importStudyFiles((mixed / "00000001.*").string()); });
  EXPECT_NE(flatMessage.find("no caen en los complejos QRS del registro."), std::string::npos) << flatMessage;
  EXPECT_EQ(folderContents(), before);

  for (const char* workstation : {"a", "b"}) {
    SCOPED_TRACE(workstation);
    const int id = db->importStudyFiles((temp / workstation / "00000001.*").string());
    EXPECT_GT(id, 1);
    TErgoStudy* study = db->openStudy(id);
    ASSERT_NE(study, nullptr);
    EXPECT_TRUE(db->getNotes().empty());
    db->closeStudy(study);
  }
}

// Another study's recording copied into the data folder is named when its study opens, which
// still opens, and an export of the study, open or closed, is refused before an archive is written.
TEST_F(StudyFilesImport, AForeignRecordingInTheDataFolderIsNamedAtOpeningAndRefusedAtExport) {
  SyntheticEcg::Options slow, fast;
  slow.rr = 0.95;
  fast.rr = 0.62;
  fast.rrVariation = 0.04;
  const fs::path own = temp / "a";
  recordWorkstationStudy(own, "Marta", slow);
  recordWorkstationStudy(temp / "b", "Marta", fast);
  fs::copy_file(temp / "b" / "00000001.ecg", own / "00000001.ecg", fs::copy_options::overwrite_existing);

  TVclErgoDatabase database(own, own / "DB.ini");
  TErgoStudy* study = database.openStudy(1);
  ASSERT_NE(study, nullptr);
  ASSERT_EQ(database.getNotes().size(), 1u);
  const std::string naming = "Los archivos \"" + (own / "00000001.beats").string() + "\" y \"" +
                             (own / "00000001.ecg").string() + "\" del estudio 1 no son del mismo estudio";
  EXPECT_TRUE(database.getNotes()[0].starts_with(naming)) << database.getNotes()[0];
  EXPECT_NE(database.getNotes()[0].find("no podrá exportarse"), std::string::npos);

  const fs::path archive = temp / "copia.zip";
  for (const bool open : {true, false}) {
    SCOPED_TRACE(open ? "open" : "closed");
    if (!open) database.closeStudy(study);
    const std::string message = errorText([&] { database.exportStudies({"1"}, archive.string()); });
    EXPECT_TRUE(message.starts_with(naming)) << message;
    EXPECT_FALSE(fs::exists(archive));
  }
}

}  // namespace
