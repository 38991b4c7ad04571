/*
 * Drives studies through their whole life against a database in a temporary data folder: create,
 * save, close, open again and delete. Each test checks three things against each other: the study
 * object in memory, the numbered files beside it, and the entry in the study index. Studies begin
 * with a patient added and a study created right after, since the new study takes the patient
 * added just before it. Tests of what survives on disk close the study, often open a new database,
 * and read the values back; tests of failures compare the folder or the index with the state
 * before.
 */
#include <gtest/gtest.h>

#include "ErrorText.h"
#include "StudyFixture.h"
#include "TErgoEventList.h"
#include "TErgoReportData.h"
#include "TValue.h"

namespace {

// The files a study consists of: the tests expect each of them to exist from creation on and to be
// gone after a deletion.
const char* const studyExtensions[] = {".study",    ".ecg",    ".beats", ".class",
                                       ".averages", ".events", ".report"};

class StudyLifecycle : public StudyFixture {
 protected:
  // The database holds the position of the walk, so firstStudy must come before nextStudy; an
  // empty index gives an empty list.
  std::vector<int> indexIds(TVclErgoDatabase& database) {
    std::vector<int> ids;
    StudyRecord r;
    for (bool more = database.firstStudy(r); more; more = database.nextStudy(r)) ids.push_back(r.id);
    return ids;
  }
};

// The caller's number 77 must be ignored: createStudy picks the number itself and writes it, with
// the patient's, back into the record.
TEST_F(StudyLifecycle, CreateWritesTheFilesTheHeaderAndTheIndexEntry) {
  TVclErgoDatabase& database = open();
  database.setDefaultReportOption("printFullDisclosure", "true");
  StudyRecord record = acquisition();
  record.id = 77;
  PatientRecord p = patient("José");
  database.addPatient(p);
  TErgoStudy* study = database.createStudy(record);
  // Changing the default after the creation shows that the study took its own copy of the option:
  // it must still read "true" below.
  database.setDefaultReportOption("printFullDisclosure", "false");

  EXPECT_EQ(study->id, 1);
  EXPECT_EQ(record.id, 1);
  EXPECT_EQ(record.patientId, 1);
  EXPECT_TRUE(database.isStudyOpen(1));
  for (const char* extension : studyExtensions)
    EXPECT_TRUE(std::filesystem::exists(path(std::string("00000001") + extension)));
  EXPECT_EQ(indexIds(database), (std::vector<int>{1}));
  EXPECT_NE(read("STUDIES").find("<study id=\"1\">"), std::string::npos);
  EXPECT_EQ(study->reportData->getOption("printFullDisclosure"), "true");
  EXPECT_EQ(study->signal->getChannel(12)->getName(), "CM5");
  EXPECT_DOUBLE_EQ(study->signal->getMinimum(), -2.5);
  EXPECT_EQ(study->averages->getChannelCount(), 13);
  EXPECT_EQ(study->properties.size(), 24u);
  EXPECT_EQ(study->properties.at("doctorName"), "  Dra. Ruiz ");
  EXPECT_EQ(study->properties.at("patient/name"), "José");

  // The header: the XML text, one terminating zero, zeros up to 4096, no frames.
  const std::string ecg = read("00000001.ecg");
  // Exactly 4096 bytes means a header and not one sample frame after it.
  ASSERT_EQ(ecg.size(), 4096u);
  const size_t end = ecg.find('\0');
  const std::string header = ecg.substr(0, end);
  EXPECT_EQ(ecg.find_first_not_of('\0', end), std::string::npos);
  EXPECT_TRUE(header.starts_with("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"));
  // The header is ISO-8859-1, so accented letters are single bytes here. The surname's literal is
  // split after \xF1 because the following "a" would otherwise be read as another hexadecimal
  // digit. The doctor's name appears without the outer spaces that the study's property keeps.
  for (const char* part :
       {"<ergoFile version=\"1\" offsetToData=\"4096\">", "<studyID>1</studyID>", "<patientID>1</patientID>",
        "<institution>Cl\xEDnica Norte</institution>", "<doctorName>Dra. Ruiz</doctorName>",
        "<referringDoctorName></referringDoctorName>",
        "<recordingDateTime>20240311093512</recordingDateTime>", "<name>Jos\xE9</name>",
        "<surname>Pe\xF1"
        "a</surname>",
        "<age>63</age>", "<sampleFormat>signed short</sampleFormat>", "<channels>13</channels>",
        "<samplingRate>250</samplingRate>", "<resolution>10</resolution>",
        "<gain min=\"-2.50\" max=\"2.50\" />", "<channelList count=\"13\">",
        "<channel id=\"12\" name=\"CM5\" />"})
    EXPECT_NE(header.find(part), std::string::npos) << part;
  database.closeStudy(study);
  EXPECT_FALSE(database.isStudyOpen(1));
}

TEST_F(StudyLifecycle, NewNumbersAndThePatientOfANewStudy) {
  TVclErgoDatabase& database = open();
  database.closeStudy(newStudy(database, "Ana"));
  database.closeStudy(newStudy(database, "Eva"));
  database.deleteStudy(2);  // patient 2 stays
  // Study 1 is the one study left, yet the new one gets 3, not 2: patient 2 still holds that
  // number, and a study shares its number with its patient.
  TErgoStudy* third = newStudy(database, "Luz");
  EXPECT_EQ(third->id, 3);
  EXPECT_EQ(third->patientId, 3);
  EXPECT_EQ(third->properties.at("patient/name"), "Luz");
  database.closeStudy(third);

  // A recording that no index entry mentions still occupies its number: the next study must skip 4
  // and take 5, or it would overwrite these bytes.
  write("00000004.ecg", "grabación ajena");
  StudyRecord record = acquisition();
  TErgoStudy* withoutPatient = database.createStudy(record);  // no patient added just before
  EXPECT_EQ(withoutPatient->id, 5);
  EXPECT_EQ(withoutPatient->properties.at("patient/name"), "");
  EXPECT_EQ(read("00000004.ecg"), "grabación ajena");
  database.closeStudy(withoutPatient);
}

TEST_F(StudyLifecycle, AFailedCreateLeavesNothingBehind) {
  TVclErgoDatabase& database = open();
  // The field chooses which part of a valid record is spoiled, and the message is the expected
  // beginning of the error. The "texts" case uses no value.
  struct Case {
    const char* field;
    const char* value;
    const char* message;
  };
  const Case cases[] = {
      {"channels", "17", "TVclErgoDatabase : el estudio 1 indica \"17\" canales; deben ser entre 1 y 16"},
      {"channels", "", "TVclErgoDatabase : el estudio 1 indica \"\" canales; deben ser entre 1 y 16"},
      {"rate", "0",
       "TVclErgoDatabase : el estudio 1 indica la frecuencia de muestreo \"0\"; debe ser mayor que 0"},
      {"resolution", "40", "El estudio 1 indica una resolución de \"40\" bits; debe ser entre 1 y 16."},
      // Escaped markup makes the header text longer than its 4096 bytes.
      {"texts", "", "TVclErgoDatabase::buildEcgHeader : la cabecera del estudio 1 ocupa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    StudyRecord record = acquisition();
    if (std::string(c.field) == "channels") record.ECGChannels = c.value;
    if (std::string(c.field) == "rate") record.ECGSamplingRate = c.value;
    if (std::string(c.field) == "resolution") record.ECGResolution = c.value;
    if (std::string(c.field) == "texts") {
      // Each ampersand takes five bytes once escaped, so a text of 49 fills 245 bytes of the
      // header although it fits its field.
      for (FixedText<50>* text : {&record.institutionName, &record.doctorName, &record.referringDoctorName})
        *text = std::string(49, '&');
      record.patientAge = std::string(9, '<');
      record.patientWeight = std::string(9, '<');
      record.patientHeight = std::string(9, '<');
    }
    // The patient's texts are long in each case, but the header error is expected just where the
    // study's own texts are long too.
    PatientRecord p = patient(std::string(39, '&'));
    for (FixedText<50>* text : {&p.surname, &p.personID, &p.hospitalID, &p.socialSecurity, &p.address,
                                &p.city, &p.state, &p.phoneNumber})
      *text = std::string(49, '&');
    database.addPatient(p);
    EXPECT_TRUE(errorText([&] { database.createStudy(record); }).starts_with(c.message));
    EXPECT_FALSE(database.isStudyOpen(1));
    EXPECT_TRUE(indexIds(database).empty());
    // Frees number 1 again, so that the next case also creates study 1, the number its message
    // names.
    database.deletePatient(1);
  }
  // Study files begin with their eight-digit number, so no name starting with four zeros may
  // remain after the failures.
  for (const auto& [name, bytes] : folderContents()) EXPECT_FALSE(name.starts_with("0000")) << name;
}

}  // namespace

namespace {

TEST_F(StudyLifecycle, SavedStudyComesBackWhole) {
  TVclErgoDatabase& database = open();
  TErgoStudy* study = newStudy(database);
  appendSamples(*study, 5000);
  addBeats(*study, 6);
  study->protocol->setName("Bruce");
  study->protocol->setType(0);
  study->protocol->insertStage(0)->setDuration(120.0);
  dynamic_cast<TValue*>(study->resultSet->getResult("MAX_BPM"))->value = 151;
  // A long written conclusion (RTF runs to tens of kilobytes) comes back whole.
  study->properties["conclusion"] =
      "{\\rtf1 Sin cambios isqu\\'e9micos " + std::string(100 * 1024, 'c') + "\\par}";
  study->properties["doctorName"] = "Dra. Ruiz";  // the index keeps its texts trimmed
  study->status = TErgoStudy::processedStudy;
  // Copied before saving, so the comparison does not depend on what saving or closing does to the
  // study's own map.
  const std::map<std::string, std::string> properties = study->properties;
  database.saveStudy(*study);
  database.closeStudy(study);

  TVclErgoDatabase& reopened = open();
  TErgoStudy* back = reopened.openStudy(1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->status, TErgoStudy::processedStudy);
  EXPECT_EQ(back->properties, properties);
  ASSERT_EQ(back->signal->getSampleCount(), 5000);
  // First and last channel at the first, middle and last frame. The samples tell a shift apart:
  // channel 12, frame 4999 gives (34993 + 12000) % 4000 - 2000 = 993, while channel 11 gives -7 at
  // that frame.
  for (int c : {0, 12})
    for (int i : {0, 2500, 4999}) EXPECT_EQ(back->signal->getSample(c, i), sampleAt(c, i));
  ASSERT_EQ(back->beatList->getCount(), 6);
  TBeat beat;
  // Index 5 is the last of six beats, at 0.5 + 0.8 * 5 = 4.5 s.
  ASSERT_TRUE(back->beatList->getBeat(5, beat));
  EXPECT_DOUBLE_EQ(beat.time, 0.5 + 0.8 * 5);
  EXPECT_EQ(back->protocol->getName(), "Bruce");
  ASSERT_EQ(back->protocol->getStageCount(), 1);
  EXPECT_DOUBLE_EQ(back->protocol->getStage(0)->getDuration(), 120.0);
  EXPECT_DOUBLE_EQ(dynamic_cast<TValue*>(back->resultSet->getResult("MAX_BPM"))->value, 151);
  EXPECT_NE(back->getAnalysis("ARRHYTHMIA"), nullptr);
  EXPECT_EQ(back->studyDateTime, "20240311093000");
  reopened.closeStudy(back);
}

TEST_F(StudyLifecycle, OpeningNeverDestroysARecording) {
  TVclErgoDatabase& database = open();
  TErgoStudy* study = newStudy(database);  // status 0: a test interrupted after saving
  appendSamples(*study, 3000);
  addBeats(*study, 4);
  database.saveStudy(*study);
  database.closeStudy(study);
  // With one file missing, opening must create that file anew, empty of events, without starting
  // the others afresh.
  std::filesystem::remove(path("00000001.events"));

  TVclErgoDatabase& reopened = open();
  TErgoStudy* back = reopened.openStudy(1);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->signal->getSampleCount(), 3000);
  EXPECT_EQ(back->signal->getSample(5, 2999), sampleAt(5, 2999));
  EXPECT_EQ(back->beatList->getCount(), 4);
  EXPECT_EQ(back->eventList->getCount(), 0);
  EXPECT_TRUE(std::filesystem::exists(path("00000001.events")));
  // The 4096-byte header plus 3000 frames of 13 two-byte samples: 82096 bytes, neither cut nor
  // extended by the opening.
  EXPECT_EQ(read("00000001.ecg").size(), 4096u + 3000u * 13u * 2u);
  EXPECT_EQ(errorText([&] { reopened.openStudy(1); }), "El estudio 1 ya está abierto");
  reopened.closeStudy(back);
  // A number that is not in the index gives null rather than an error, and must not leave files
  // behind.
  EXPECT_EQ(reopened.openStudy(9), nullptr);
  EXPECT_FALSE(std::filesystem::exists(path("00000009.ecg")));
}

TEST_F(StudyLifecycle, TheIndexedGainReadsWithADecimalComma) {
  TVclErgoDatabase& database = open();
  TErgoStudy* study = newStudy(database);
  appendSamples(*study, 100);
  database.saveStudy(*study);
  database.closeStudy(study);
  std::string studies = read("STUDIES");
  // The leading "-" and ">" keep the two searches apart: ">2.50<" cannot match inside ">-2.50<".
  // Each replacement is as long as the text it replaces.
  for (const auto& [written, comma] : {std::pair{"-2.50<", "-1,25<"}, std::pair{">2.50<", ">1,25<"}})
    studies.replace(studies.find(written), std::string_view(written).size(), comma);
  write("STUDIES", studies);

  TErgoStudy* reopened = open().openStudy(1);
  ASSERT_NE(reopened, nullptr);
  EXPECT_DOUBLE_EQ(reopened->signal->getMinimum(), -1.25);
  EXPECT_DOUBLE_EQ(reopened->signal->getMaximum(), 1.25);
  db->closeStudy(reopened);
}

TEST_F(StudyLifecycle, AFailedOpenClosesAndRemovesWhatItMade) {
  TVclErgoDatabase& database = open();
  TErgoStudy* study = newStudy(database);
  appendSamples(*study, 100);
  database.saveStudy(*study);
  database.closeStudy(study);
  // Two faults at once: the missing events file invites the opening to create it, and the broken
  // document then makes the opening fail. An unchanged folder shows that nothing created on the
  // way stays.
  std::filesystem::remove(path("00000001.events"));
  write("00000001.study", "<ergoStudy><protocol>");
  const auto before = folderContents();
  EXPECT_EQ(errorText([&] { database.openStudy(1); }),
            "\"" + path("00000001.study").string() + "\" no es un documento XML válido");
  EXPECT_FALSE(database.isStudyOpen(1));
  EXPECT_TRUE(folderContents() == before);

  std::string studies = read("STUDIES");
  // 16 is the length of the text searched for, so the closing tag after it stays intact.
  studies.replace(studies.find("<ECGChannels>13<"), 16, "<ECGChannels>20<");
  write("STUDIES", studies);
  TVclErgoDatabase& reopened = open();
  // Taken after open(), so the comparison covers what openStudy does and not what opening the
  // database may write. The document is still broken, yet the error is about the channels: they
  // are checked first.
  const auto withWrongChannels = folderContents();
  EXPECT_EQ(errorText([&] { reopened.openStudy(1); }),
            "TVclErgoDatabase : el estudio 1 indica \"20\" canales; deben ser entre 1 y 16");
  EXPECT_TRUE(folderContents() == withWrongChannels);
}

TEST_F(StudyLifecycle, SaveCutsTheRecordsAndFindsThePatientByNumber) {
  TVclErgoDatabase& database = open();
  TErgoStudy* study = newStudy(database, "Ana");
  // These values are longer than their record fields. The records keep 99 characters of the
  // comments, 9 of the gender (its trailing space included) and 39 of the name.
  study->properties["comments"] = std::string(250, 'c');
  study->properties["patient/gender"] = "Femenino largo";
  study->properties["patient/name"] = std::string(45, 'n');
  database.saveStudy(*study);
  StudyRecord record;
  ASSERT_TRUE(database.firstStudy(record));
  EXPECT_EQ(record.comments.str(), std::string(99, 'c'));
  EXPECT_EQ(record.ECGGainMax.str(), "2.50");
  PatientRecord saved;
  ASSERT_TRUE(database.findPatient(1, saved));
  EXPECT_EQ(saved.gender.str(), "Femenino ");
  EXPECT_EQ(saved.name.str(), std::string(39, 'n'));
  EXPECT_EQ(saved.city.str(), "Rosario");

  // A header that would not fit stops the save before anything is written.
  const std::string document = read("00000001.study");
  // 5000 characters exceed the 4096-byte header by themselves, whatever the other texts take.
  study->properties["patient/address"] = std::string(5000, 'a');
  EXPECT_TRUE(errorText([&] { database.saveStudy(*study); }).starts_with("TVclErgoDatabase::buildEcgHeader"));
  EXPECT_EQ(read("00000001.study"), document);
  database.closeStudy(study);

  // A patient missing from the index is named as the recording's header names it.
  database.deletePatient(1);
  TErgoStudy* orphan = database.openStudy(1);
  // All 45 characters come back, where the patient's index entry had kept 39, so the header holds
  // the name uncut.
  EXPECT_EQ(orphan->properties.at("patient/name"), std::string(45, 'n'));
  EXPECT_EQ(orphan->properties.at("patient/city"), "Rosario");
  database.closeStudy(orphan);
}

TEST_F(StudyLifecycle, CloseAndDelete) {
  TVclErgoDatabase& database = open();
  TErgoStudy* study = newStudy(database);
  study->eventList->addEvent()->setDescription("Dolor precordial");
  database.deleteStudy(1);  // open: nothing happens
  for (const char* extension : studyExtensions)
    EXPECT_TRUE(std::filesystem::exists(path(std::string("00000001") + extension)));
  EXPECT_EQ(indexIds(database), (std::vector<int>{1}));

  // Has the same number but is another object: closeStudy must go by the object it is given, or
  // the real study would be closed under its user.
  TErgoStudy stranger;
  stranger.id = 1;
  database.closeStudy(&stranger);  // not open here: left alone
  EXPECT_TRUE(database.isStudyOpen(1));
  database.closeStudy(study);
  // No saveStudy was called: the event must have reached its file by the time the study is closed.
  EXPECT_NE(read("00000001.events").find("Dolor precordial"), std::string::npos);

  database.deleteStudy(1);
  for (const char* extension : studyExtensions)
    EXPECT_FALSE(std::filesystem::exists(path(std::string("00000001") + extension)));
  // A new database reads the index from disk, which shows that the deletion was written and not
  // just made in memory.
  EXPECT_TRUE(indexIds(open()).empty());
  PatientRecord kept;
  // Deleting a study leaves its patient in place, which is also why the patient's number stays
  // taken.
  EXPECT_TRUE(db->findPatient(1, kept));
}

}  // namespace
