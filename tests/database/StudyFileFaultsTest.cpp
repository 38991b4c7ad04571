// Study files that a crash, a full disk, a refused access or a careless copy left behind:
// damaged files are set aside and the study still opens; opening never makes anew a file
// that exists, nor a recording that is missing; files of another study are refused;
// failures name the file and the system's reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <tuple>

#include "ErrorText.h"
#include "StudyFileError.h"
#include "StudyFixture.h"
#include "TErgoEventList.h"
#include "TErgoReportData.h"
#include "Translation.h"

namespace {

class StudyFileFaults : public StudyFixture {
 protected:
  // The next study (1 first) with samples, beats, a class holding its middle beat (the
  // others unclassified), two events and a user text, closed.
  void recordStudy(int status, int frames = 2500, int beats = 5) {
    TVclErgoDatabase& database = open();
    TErgoStudy* study = newStudy(database);
    appendSamples(*study, frames);
    addBeats(*study, beats);
    // One stage's averaged beats: 0.8 s of every lead.
    const std::vector<short> average(averageFrames, 7);
    study->averages->appendChannels(std::vector<const short*>(13, average.data()).data(), averageFrames);
    study->classification->createNewClass()->addBeat(beats / 2);
    for (int i = 0; i < beats; ++i)
      if (i != beats / 2) study->classification->getUnclassifiedClass()->addBeat(i);
    study->classification->save();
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

  static constexpr int averageFrames = 200;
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
    EXPECT_EQ(study->averages->getSampleCount(), averageFrames);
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

TEST_F(StudyFileFaults, AMissingOrEmptyFileThatHoldsTheTestIsRefusedAndNotMadeAnew) {
  const struct {
    int status;
    const char* extension;
    bool removed;  // else emptied
    const char* message;
  } cases[] = {
      {TErgoStudy::processedStudy, ".study", true, "Falta el archivo \"%s\" del estudio 1."},
      {TErgoStudy::processedStudy, ".averages", true, "Falta el archivo \"%s\" del estudio 1."},
      {TErgoStudy::newStudy, ".ecg", true,
       "Falta el archivo \"%s\" del estudio 1."},  // interrupted, with beats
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

  // Averaged beats are made anew by processing: an acquired study gets an empty file.
  std::filesystem::remove_all(dataFolder());
  recordStudy(TErgoStudy::acquiredStudy);
  std::filesystem::remove(path("00000001.averages"));
  TErgoStudy* acquired = open().openStudy(1);
  ASSERT_NE(acquired, nullptr);
  EXPECT_EQ(acquired->averages->getSampleCount(), 0);
  EXPECT_TRUE(std::filesystem::exists(path("00000001.averages")));
  db->closeStudy(acquired);

  // A test killed before it recorded a beat gets its sample file anew.
  std::filesystem::remove_all(dataFolder());
  recordStudy(TErgoStudy::newStudy);
  for (const char* name : {"00000001.ecg", "00000001.class"}) std::filesystem::remove(path(name));
  write("00000001.beats", "");
  TErgoStudy* study = open().openStudy(1);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->signal->getSampleCount(), 0);
  EXPECT_EQ(read("00000001.ecg").size(), 4096u);
  db->closeStudy(study);
}

// Beats that cannot be the recording's: random bytes, or beats out of time order.
TEST_F(StudyFileFaults, BeatsOutOfTimeOrderAreRefusedNamingTheBeatFile) {
  recordStudy(TErgoStudy::processedStudy);
  const std::string beats = read("00000001.beats");
  const size_t recordSize = beats.size() / 5;
  std::string random(beats.size(), '\0');
  std::mt19937 generator(35);
  for (char& byte : random) byte = static_cast<char>(generator());
  std::string reversed;
  for (size_t i = 5; i-- > 0;) reversed += beats.substr(i * recordSize, recordSize);
  const struct {
    const char* what;
    std::string bytes;
    const char* disagreement;
  } cases[] = {
      {"random", random, "su latido "},
      {"reversed", reversed, "su latido 2 está en 2.900 s, antes del anterior o del comienzo de la señal."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write("00000001.beats", c.bytes);
    const auto before = folderContents();
    const std::string message = errorText([&] { open().openStudy(1); });
    EXPECT_TRUE(message.starts_with("El archivo \"" + path("00000001.beats").string() +
                                    "\" no es del estudio 1: " + c.disagreement))
        << message;
    EXPECT_FALSE(db->isStudyOpen(1));
    EXPECT_TRUE(folderContents() == before);
  }
}

// Earlier versions stored a rejected beat before the beat that released it, which may
// start earlier: such a file opens as it is and its beats are found by time; any other
// disorder is refused.
TEST_F(StudyFileFaults, ARejectedBeatBeforeAnEarlierOneOpensAsStored) {
  const struct {
    double releasedAt;  // the third beat's start, after the rejected second at 1.35 s
    const char* refusal;
  } cases[] = {{1.338, nullptr},
               {0.4, "su latido 3 está en 0.400 s, antes del anterior o del comienzo de la señal."}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.releasedAt);
    std::filesystem::remove_all(dataFolder());
    recordStudy(TErgoStudy::processedStudy);
    TErgoStudy* study = open().openStudy(1);
    ASSERT_NE(study, nullptr);
    TBeat beat;
    for (const auto& [index, time, classId] : {std::tuple{1, 1.35, -1}, std::tuple{2, c.releasedAt, 1}}) {
      study->beatList->getBeat(index, beat);
      beat.time = time;
      beat.classId = classId;
      study->beatList->updateBeat(beat);
    }
    study->classification->getUnclassifiedClass()->removeBeat(1);  // rejected: in no class
    study->classesUnsaved = true;
    db->closeStudy(study);
    db.reset();
    const auto before = folderContents();
    if (c.refusal) {
      const std::string message = errorText([&] { open().openStudy(1); });
      EXPECT_EQ(message,
                "El archivo \"" + path("00000001.beats").string() + "\" no es del estudio 1: " + c.refusal);
      continue;
    }
    TVclErgoDatabase& database = open();
    TErgoStudy* stored = database.openStudy(1);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(database.getNotes().empty());
    TBeatList& beats = *stored->beatList;
    EXPECT_TRUE(beats.findBeatAt(1.34, beat));
    EXPECT_EQ(beat.id, 2);
    EXPECT_TRUE(beats.findFirstBeatAfter(1.34, beat));
    EXPECT_EQ(beat.id, 1);
    EXPECT_TRUE(beats.findLastBeatBefore(1.34, beat));
    EXPECT_EQ(beat.id, 2);
    EXPECT_TRUE(beats.findFirstBeatAfter(1.36, beat));
    EXPECT_EQ(beat.id, 3);
    database.closeStudy(stored);
    db.reset();
    EXPECT_TRUE(folderContents() == before);
  }
}

// Class edits are saved at closing: a save that fails is told, and the beats take back the
// classes of the file, so that the two files agree.
TEST_F(StudyFileFaults, ClassEditsThatCannotBeSavedAreToldAndTheBeatsKeepTheFilesClasses) {
  recordStudy(TErgoStudy::processedStudy);
  const std::string classes = read("00000001.class");
  TErgoStudy* study = open().openStudy(1);
  ASSERT_NE(study, nullptr);
  const int classId = study->classification->firstClass()->getId();  // holding beat 2
  study->deleteBeat(2);
  study->reclassifyBeat(3, *TBeatClassification::getBasicTypeLabel(1));
  std::filesystem::create_directory(path("00000001.class.new"));  // the save cannot write
  const std::string message = errorText([&] { db->closeStudy(study); });
  EXPECT_NE(message.find("00000001.class"), std::string::npos) << message;
  EXPECT_FALSE(db->isStudyOpen(1));
  EXPECT_EQ(read("00000001.class"), classes);
  std::filesystem::remove(path("00000001.class.new"));
  db.reset();

  TErgoStudy* again = open().openStudy(1);
  ASSERT_NE(again, nullptr);
  TBeat beat;
  again->beatList->getBeat(2, beat);
  EXPECT_EQ(beat.classId, classId);
  again->beatList->getBeat(3, beat);
  EXPECT_EQ(beat.classId, 0);
  db->closeStudy(again);
}

// A file cut within a record is blamed, not the file read after it.
TEST_F(StudyFileFaults, AFileCutWithinARecordIsTheOneRefused) {
  recordStudy(TErgoStudy::processedStudy);
  const std::string ecg = read("00000001.ecg"), beats = read("00000001.beats");
  const struct {
    const char* name;
    std::string cut;
    std::string message;
  } cases[] = {
      // 500.5 frames of 13 samples: 2 s against beats up to 3.7 s.
      {"00000001.ecg", ecg.substr(0, 4096 + 500 * 26 + 13),
       "El archivo \"" + path("00000001.ecg").string() +
           "\" del estudio 1 está cortado: tiene latidos hasta 3.700 s y la señal dura 2.000 s."},
      {"00000001.beats", beats.substr(0, beats.size() - 7),
       "El archivo \"" + path("00000001.beats").string() + "\" del estudio 1 está cortado."},
      // Cut within its 4096-byte header.
      {"00000001.ecg", ecg.substr(0, 2000),
       "El archivo \"" + path("00000001.ecg").string() + "\" del estudio 1 está cortado."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string whole = read(c.name);
    write(c.name, c.cut);
    const auto before = folderContents();
    const std::string message = errorText([&] { open().openStudy(1); });
    EXPECT_EQ(message, c.message);
    EXPECT_TRUE(folderContents() == before);
    write(c.name, whole);
  }
}

// A refusal blames the damaged file; where only two files together show the fault, it names both.
TEST_F(StudyFileFaults, ARefusalBlamesTheDamagedFileOrNamesBothThatDisagree) {
  recordStudy(TErgoStudy::processedStudy);
  recordStudy(TErgoStudy::processedStudy, 5000, 20);  // 20 s and beats up to 15.7 s
  const std::string ecg = path("00000001.ecg").string(), beats = path("00000001.beats").string(),
                    classes = path("00000001.class").string();
  const struct {
    const char* what;
    std::function<void()> damage;
    std::string blamed;
    std::string message;
  } cases[] = {
      {"samples cut off after the header",
       [&] { write("00000001.ecg", read("00000001.ecg").substr(0, 4096)); }, ecg,
       "El archivo \"" + ecg +
           "\" del estudio 1 no tiene muestras después de su cabecera: tiene latidos hasta "
           "3.700 s."},
      {"beats emptied", [&] { write("00000001.beats", ""); }, beats,
       "El archivo \"" + beats + "\" del estudio 1 está vacío."},
      {"beats of a longer recording", [&] { write("00000001.beats", read("00000002.beats")); }, beats,
       "Los archivos \"" + beats + "\" y \"" + ecg +
           "\" del estudio 1 no concuerdan: hay latidos hasta 15.700 s y la señal dura 10.000 s."},
      {"classes of more beats", [&] { write("00000001.class", read("00000002.class")); }, classes,
       "Los archivos \"" + classes + "\" y \"" + beats +
           "\" del estudio 1 no concuerdan: las clases nombran latidos que el archivo de latidos no tiene."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto whole = folderContents();
    c.damage();
    const auto before = folderContents();
    try {
      open().openStudy(1);
      ADD_FAILURE() << "opened";
    } catch (const StudyFileError& error) {
      EXPECT_EQ(error.file().string(), c.blamed);
      EXPECT_EQ(error.what(), c.message);
    }
    EXPECT_FALSE(db->isStudyOpen(1));
    EXPECT_TRUE(folderContents() == before);
    for (const auto& [name, bytes] : whole) write(name, bytes);
  }
}

// The study index and the recording's header must agree on the layout of the samples;
// the class file, intact, is left as it is.
TEST_F(StudyFileFaults, AnIndexEntryThatDisagreesWithTheRecordingsHeaderIsRefusedNamingBothValues) {
  recordStudy(TErgoStudy::processedStudy);
  const std::string studies = read("STUDIES");
  const struct {
    const char* stored;
    const char* changed;
    const char* message;
  } cases[] = {
      {"<ECGChannels>13<", "<ECGChannels>12<",
       "\"%s\" indica 12 canales para el estudio 1 y la cabecera de \"%s\" indica 13."},
      {"<ECGSamplingRate>250<", "<ECGSamplingRate>500<",
       "\"%s\" indica una frecuencia de muestreo de 500 Hz para el estudio 1 y la cabecera de \"%s\" indica "
       "250 Hz."},
      {"<ECGResolution>10<", "<ECGResolution>12<",
       "\"%s\" indica una resolución de 12 bits para el estudio 1 y la cabecera de \"%s\" indica 10 bits."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changed);
    std::string changed = studies;
    const size_t at = changed.find(c.stored);
    ASSERT_NE(at, std::string::npos);
    changed.replace(at, std::string(c.stored).size(), c.changed);
    write("STUDIES", changed);
    const auto before = folderContents();
    const std::string message = errorText([&] { open().openStudy(1); });
    EXPECT_EQ(message,
              i18n::substitute(c.message, {path("STUDIES").string(), path("00000001.ecg").string()}));
    EXPECT_TRUE(db->getNotes().empty());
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
    EXPECT_NE(message.find("Es un directorio"), std::string::npos) << message;  // the reason in Spanish too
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

// What a process killed while writing leaves: the files written beside their targets are removed
// at the next start (another program's file of such a name stays), and a delete whose index
// cannot be written deletes no file, so that no listed study is left without its files.
TEST_F(StudyFileFaults, LeftoversOfAKillAreCleanedAndADeleteTakesTheIndexEntryFirst) {
  recordStudy(TErgoStudy::processedStudy);
  for (const char* name : {"STUDIES.new", "PATIENTS.new", "00000001.class.new", "notas.new"})
    write(name, "<a");
  TVclErgoDatabase& database = open();
  for (const char* name : {"STUDIES.new", "PATIENTS.new", "00000001.class.new"})
    EXPECT_FALSE(std::filesystem::exists(path(name))) << name;
  EXPECT_TRUE(std::filesystem::exists(path("notas.new")));

  std::filesystem::create_directory(path("STUDIES.new"));
  EXPECT_FALSE(errorText([&] { database.deleteStudy(1); }).empty());
  for (const char* extension : {".study", ".ecg", ".beats", ".class", ".averages", ".events", ".report"})
    EXPECT_TRUE(std::filesystem::exists(path(std::string("00000001") + extension))) << extension;
}

// Whether every class member carries its class's id in the beat file and every beat with an
// id of 0 or more is in its class (a rejected beat, -1, in no class agrees).
void expectClassesAgreeWithBeats(TErgoStudy& study) {
  TBeatClassification& classes = *study.classification;
  std::map<int, int> holder;
  std::vector<TBeatClass*> all = {classes.getDeletedClass(), classes.getUnclassifiedClass()};
  for (TBeatClass* c = classes.firstClass(); c; c = classes.nextClass()) all.push_back(c);
  for (const TBeatClass* c : all)
    for (const int member : c->getMembers()) holder[member] = c->getId();
  TBeat beat;
  for (int i = 0; study.beatList->getBeat(i, beat); ++i) {
    const auto held = holder.find(i);
    if (held == holder.end())
      EXPECT_EQ(beat.classId, -1) << "beat " << i << " in no class";
    else
      EXPECT_EQ(beat.classId, held->second) << "beat " << i;
  }
}

// Beat edits reach the beat file at once, class edits the class file at closing: files as a
// kill between the two leaves them disagree, and opening mends the classes from the beat
// file, which holds the latest edits, with a note; the next opening has nothing to mend.
TEST_F(StudyFileFaults, BeatEditsKilledBeforeTheClassSaveOpenMendedFromTheBeatFile) {
  const struct {
    const char* edit;
    std::function<void(TErgoStudy&)> before;  // saved with its classes
    std::function<void(TErgoStudy&)> killed;  // its classes never saved
    int deleted, unclassified, classes;       // members after the mend, and classes
  } cases[] = {
      {"delete a class member", nullptr, [](TErgoStudy& s) { s.deleteBeat(2); }, 1, 4, 0},
      {"delete an unclassified beat", nullptr, [](TErgoStudy& s) { s.deleteBeat(0); }, 1, 3, 1},
      {"reclassify", nullptr,
       [](TErgoStudy& s) { s.reclassifyBeat(0, *TBeatClassification::getBasicTypeLabel(1)); }, 0, 4, 1},
      {"restore", [](TErgoStudy& s) { s.deleteBeat(2); }, [](TErgoStudy& s) { s.restoreBeat(2); }, 0, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    std::filesystem::remove_all(dataFolder());
    recordStudy(TErgoStudy::processedStudy);
    if (c.before) {
      TErgoStudy* study = open().openStudy(1);
      ASSERT_NE(study, nullptr);
      c.before(*study);
      db->closeStudy(study);
    }
    TErgoStudy* study = open().openStudy(1);
    ASSERT_NE(study, nullptr);
    c.killed(*study);
    const auto killed = folderContents();
    db->closeStudy(study);
    db.reset();
    for (const auto& [name, bytes] : killed) write(name, bytes);

    TErgoStudy* mended = open().openStudy(1);
    ASSERT_NE(mended, nullptr);
    ASSERT_EQ(db->getNotes().size(), 1u);
    EXPECT_NE(db->getNotes()[0].find("no concordaban"), std::string::npos) << db->getNotes()[0];
    expectClassesAgreeWithBeats(*mended);
    EXPECT_EQ(mended->classification->getDeletedClass()->getMemberCount(), c.deleted);
    EXPECT_EQ(mended->classification->getUnclassifiedClass()->getMemberCount(), c.unclassified);
    EXPECT_EQ(mended->classification->getClassCount(), c.classes);
    db->closeStudy(mended);
    db.reset();
    TErgoStudy* again = open().openStudy(1);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(db->getNotes().empty());
    expectClassesAgreeWithBeats(*again);
    db->closeStudy(again);
  }
}

// Killed at random moments while it reclassifies, deletes and restores beats, closing the
// study now and then: every opening after finds the files agreeing, or mends them with a note.
TEST_F(StudyFileFaults, AKillDuringBeatEditsNeverLeavesFilesThatOpenDisagreeing) {
  constexpr int beats = 40, kills = 12;
  std::mt19937 random(76);
  int mended = 0;
  for (int kill = 0; kill < kills; ++kill) {
    SCOPED_TRACE(kill);
    std::filesystem::remove_all(dataFolder());
    recordStudy(TErgoStudy::processedStudy, 25000, beats);
    const unsigned seed = random();
    const pid_t child = ::fork();
    if (child == 0) {
      std::mt19937 edits(seed);
      for (;;) {
        TVclErgoDatabase database(dataFolder(), settingsFile());
        TErgoStudy* study = database.openStudy(1);
        for (int n = std::uniform_int_distribution<int>(1, 5)(edits); n > 0; --n) {
          const int beat = std::uniform_int_distribution<int>(0, beats - 1)(edits);
          switch (std::uniform_int_distribution<int>(0, 2)(edits)) {
            case 0:
              study->deleteBeat(beat);
              break;
            case 1:
              study->restoreBeat(beat);
              break;
            default:
              study->reclassifyBeat(beat, *TBeatClassification::getBasicTypeLabel(1));
          }
        }
        database.closeStudy(study);
      }
    }
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(50, 400)(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the edits ended before the kill";

    TErgoStudy* study = open().openStudy(1);
    ASSERT_NE(study, nullptr);
    for (const std::string& note : db->getNotes()) {
      EXPECT_NE(note.find("no concordaban"), std::string::npos) << note;
      ++mended;
    }
    expectClassesAgreeWithBeats(*study);
    db->closeStudy(study);
  }
  RecordProperty("mended", mended);
}

// A pipe, or a device that never ends, in place of a study file is refused at once, naming it.
TEST_F(StudyFileFaults, ASpecialFileInPlaceOfAStudyFileIsRefusedAtOnce) {
  const struct {
    const char* name;
    bool pipe;  // else /dev/zero
  } cases[] = {{"00000001.study", true},  {"00000001.ecg", true},     {"00000001.class", true},
               {"00000001.events", true}, {"00000001.events", false}, {"00000001.report", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.pipe ? " pipe" : " /dev/zero"));
    std::filesystem::remove_all(dataFolder());
    recordStudy(TErgoStudy::processedStudy);
    std::filesystem::remove(path(c.name));
    if (c.pipe)
      ASSERT_EQ(::mkfifo(path(c.name).c_str(), 0600), 0);
    else
      std::filesystem::create_symlink("/dev/zero", path(c.name));
    const auto start = std::chrono::steady_clock::now();
    const std::string message = errorText([&] { open().openStudy(1); });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_NE(message.find(path(c.name).string()), std::string::npos) << message;
    EXPECT_NE(message.find("no es un archivo común"), std::string::npos) << message;
    EXPECT_FALSE(db->isStudyOpen(1));
    db.reset();
  }
}

// A delete takes the study's files set aside as damaged with it: the next study of its number
// starts with none beside it.
TEST_F(StudyFileFaults, ADeletedStudysSetAsideFilesGoWithIt) {
  recordStudy(TErgoStudy::processedStudy);
  write("00000001.events", read("00000001.events").substr(0, 10));
  write("00000001.report", "<a");
  TErgoStudy* study = open().openStudy(1);
  ASSERT_NE(study, nullptr);
  db->closeStudy(study);
  write("00000001.events", "<b");
  db.reset();
  study = open().openStudy(1);  // a second damage: ".damaged.2"
  ASSERT_NE(study, nullptr);
  db->closeStudy(study);
  ASSERT_TRUE(std::filesystem::exists(path("00000001.events.damaged.2")));

  db->deleteStudy(1);
  TErgoStudy* next = newStudy(*db);
  ASSERT_NE(next, nullptr);
  const std::string number = TVclErgoDatabase::studyFileName(next->id, "");
  db->closeStudy(next);
  for (const auto& [name, bytes] : folderContents())
    EXPECT_EQ(name.find(".damaged"), std::string::npos) << name << " beside study " << number;
}

}  // namespace
