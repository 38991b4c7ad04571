// Study files that a crash, a full disk, a refused access or a careless copy left behind:
// damaged files are set aside and the study still opens; opening never makes anew a file
// that exists, nor a recording that is missing; files of another study are refused;
// failures name the file and the system's reason.
#include <gtest/gtest.h>

#include "ErrorText.h"
#include "StudyFixture.h"
#include "TErgoEventList.h"
#include "TErgoReportData.h"
#include "Translation.h"

namespace {

class StudyFileFaults : public StudyFixture {
 protected:
  // The next study (1 first) with samples, beats, a class holding its middle beat, two
  // events and a user text, closed.
  void recordStudy(int status, int frames = 2500, int beats = 5) {
    TVclErgoDatabase& database = open();
    TErgoStudy* study = newStudy(database);
    appendSamples(*study, frames);
    addBeats(*study, beats);
    study->averages->appendChannels(std::vector<const short*>(13, averageSamples).data(), 3);
    study->classification->createNewClass()->addBeat(beats / 2);
    study->eventList->addEvent()->setDescription("Fin de etapa");
    study->eventList->addEvent()->setDescription("Dolor torácico");
    study->eventList->save();
    study->reportData->setUserData("MAX_BPM", "151");
    study->reportData->save();
    study->status = status;
    database.saveStudy(*study);
    database.closeStudy(study);
    db.reset();
  }

  static constexpr short averageSamples[3] = {1, 2, 3};
};

TEST_F(StudyFileFaults, AHalfWrittenFileIsSetAsideAndTheStudyOpensWithItsRecording) {
  for (const char* extension : {".events", ".report", ".class"}) {
    SCOPED_TRACE(extension);
    std::filesystem::remove_all(dataFolder());
    recordStudy(TErgoStudy::processedStudy);
    const std::string name = std::string("00000001") + extension;
    const std::string whole = read(name);
    ASSERT_GT(whole.size(), 2u);
    const std::string half = whole.substr(0, whole.size() / 2);
    write(name, half);

    TVclErgoDatabase& database = open();
    TErgoStudy* study = database.openStudy(1);
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->signal->getSampleCount(), 2500);
    EXPECT_EQ(study->signal->getSample(12, 2499), sampleAt(12, 2499));
    EXPECT_EQ(study->beatList->getCount(), 5);
    EXPECT_EQ(read(name + ".damaged"), half);
    ASSERT_EQ(database.getNotes().size(), 1u);
    EXPECT_NE(database.getNotes()[0].find("\"" + name + "\""), std::string::npos) << database.getNotes()[0];
    EXPECT_NE(database.getNotes()[0].find(name + ".damaged"), std::string::npos);
    // Only the damaged file starts empty; the others are read as they were.
    const bool events = std::string(extension) == ".events", report = std::string(extension) == ".report";
    EXPECT_EQ(study->eventList->getCount(), events ? 0 : 2);
    EXPECT_EQ(study->reportData->hasUserData("MAX_BPM"), !report);
    EXPECT_EQ(study->reportData->getOption("printLead(3)"), "true");
    EXPECT_EQ(study->classification->getClassCount(), std::string(extension) == ".class" ? 0 : 1);
    database.closeStudy(study);

    // The empty file is whole: the study opens again without a note.
    TErgoStudy* again = open().openStudy(1);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(db->getNotes().empty());
    db->closeStudy(again);
  }
}

TEST_F(StudyFileFaults, OpeningNeverMakesAnewAFileThatExistsWhateverTheStatus) {
  for (int status : {TErgoStudy::newStudy, TErgoStudy::acquiredStudy, TErgoStudy::processedStudy}) {
    SCOPED_TRACE(status);
    std::filesystem::remove_all(dataFolder());
    recordStudy(status);
    const auto before = folderContents();
    TErgoStudy* study = open().openStudy(1);
    ASSERT_NE(study, nullptr);
    EXPECT_TRUE(folderContents() == before);
    EXPECT_EQ(study->status, status);
    EXPECT_EQ(study->signal->getSampleCount(), 2500);
    EXPECT_EQ(study->beatList->getCount(), 5);
    EXPECT_EQ(study->averages->getSampleCount(), 3);
    EXPECT_EQ(study->classification->getClassCount(), 1);
    EXPECT_EQ(study->eventList->getCount(), 2);
    EXPECT_EQ(study->reportData->getUserData("MAX_BPM"), "151");
    db->closeStudy(study);
  }
}

TEST_F(StudyFileFaults, AnotherStudysFileIsRefusedNamingItAndWhatDisagrees) {
  recordStudy(TErgoStudy::processedStudy);
  recordStudy(TErgoStudy::processedStudy, 5000, 20);  // 20 s and beats up to 15.7 s
  const struct {
    const char* extension;
    const char* disagreement;
  } cases[] = {
      {".study", "su raíz indica el estudio \"2\"."},
      {".ecg", "su cabecera indica el estudio 2."},
      {".beats", "tiene latidos hasta 15.700 s y la señal dura 10.000 s."},
      {".class", "sus clases tienen latidos que no son del estudio."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    const std::string own = "00000001" + std::string(c.extension);
    const std::string kept = read(own);
    write(own, read("00000002" + std::string(c.extension)));
    const auto before = folderContents();
    const std::string message = errorText([&] { open().openStudy(1); });
    EXPECT_EQ(message, "El archivo \"" + path(own).string() + "\" no es del estudio 1: " + c.disagreement);
    EXPECT_FALSE(db->isStudyOpen(1));
    const auto after = folderContents();
    for (const auto& [name, bytes] : before)
      EXPECT_TRUE(after.contains(name) && after.at(name) == bytes) << name;
    EXPECT_EQ(after.size(), before.size());
    write(own, kept);
  }
  TErgoStudy* study = open().openStudy(1);
  ASSERT_NE(study, nullptr);
  db->closeStudy(study);
}

TEST_F(StudyFileFaults, AMissingOrEmptyRecordingIsRefusedAndNotMadeAnew) {
  const struct {
    int status;
    const char* extension;
    bool removed;  // else emptied
    const char* message;
  } cases[] = {
      {TErgoStudy::acquiredStudy, ".ecg", true, "Falta el archivo \"%s\" del estudio 1."},
      {TErgoStudy::acquiredStudy, ".ecg", false, "El archivo \"%s\" del estudio 1 está vacío."},
      {TErgoStudy::processedStudy, ".ecg", true, "Falta el archivo \"%s\" del estudio 1."},
      {TErgoStudy::processedStudy, ".beats", true, "Falta el archivo \"%s\" del estudio 1."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + c.extension);
    std::filesystem::remove_all(dataFolder());
    recordStudy(c.status);
    const std::string name = "00000001" + std::string(c.extension);
    if (c.removed)
      std::filesystem::remove(path(name));
    else
      write(name, "");
    const auto before = folderContents();
    const std::string message = errorText([&] { open().openStudy(1); });
    EXPECT_EQ(message, i18n::substitute(c.message, {path(name).string()}));
    EXPECT_FALSE(db->isStudyOpen(1));
    EXPECT_TRUE(folderContents() == before);
  }
}

TEST_F(StudyFileFaults, FailuresNameTheFileAndTheReason) {
  recordStudy(TErgoStudy::processedStudy);
  struct Case {
    const char* blocked;  // made a folder
    const char* named;
    std::function<void(TVclErgoDatabase&)> action;
  };
  const Case cases[] = {
      {"00000001.beats", "00000001.beats", [](TVclErgoDatabase& d) { d.openStudy(1); }},
      {"00000001.events", "00000001.events", [](TVclErgoDatabase& d) { d.openStudy(1); }},
      {"00000001.study", "00000001.study", [](TVclErgoDatabase& d) { d.openStudy(1); }},
      {"STUDIES.new", "STUDIES", [](TVclErgoDatabase& d) { d.deleteStudy(7); }},
      {"00000001.events.new", "00000001.events",
       [](TVclErgoDatabase& d) {
         TErgoStudy* study = d.openStudy(1);
         const std::string message = errorText([&] { study->eventList->save(); });
         d.closeStudy(study);
         throw ErgoError(message);
       }},
      {"00000002.study.new", "00000002.study",
       [this](TVclErgoDatabase& d) {
         PatientRecord p = patient("Ana");
         d.addPatient(p);
         StudyRecord record = acquisition();
         d.createStudy(record);
       }},
      {"10000005.ecg", "10000005.ecg", [](TVclErgoDatabase& d) { d.closeEcgFile(d.openEcgFile(10000005)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blocked);
    const std::filesystem::path blocked = path(c.blocked);
    const std::filesystem::path kept = path(std::string(c.blocked) + ".kept");
    if (std::filesystem::exists(blocked)) std::filesystem::rename(blocked, kept);
    std::filesystem::create_directory(blocked);
    TVclErgoDatabase& database = open();
    const std::string message = errorText([&] { c.action(database); });
    EXPECT_NE(message.find(path(c.named).string()), std::string::npos) << message;
    EXPECT_NE(message.find("Is a directory"), std::string::npos) << message;
    db.reset();
    std::filesystem::remove(blocked);
    if (std::filesystem::exists(kept)) std::filesystem::rename(kept, blocked);
  }
}

TEST_F(StudyFileFaults, ANumberThatDoesNotReadNamesTheFile) {
  recordStudy(TErgoStudy::processedStudy);
  std::string document = read("00000001.study");
  const size_t count = document.find("count=\"", document.find("<valueArrayResult"));
  ASSERT_NE(count, std::string::npos);
  document.replace(count, 8, "count=\"x");
  write("00000001.study", document);
  const std::string message = errorText([&] { open().openStudy(1); });
  EXPECT_TRUE(message.starts_with(path("00000001.study").string() + ": ")) << message;
  EXPECT_FALSE(db->isStudyOpen(1));
}

}  // namespace
