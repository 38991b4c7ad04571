/*
 * Exercises the patient index: adding, updating, inserting, deleting, searching and walking it,
 * then rebuilding it from the headers of sample files. Searches and walks share one cursor inside
 * the database, so a findPatient call changes what nextPatient gives. Several tests look again
 * after a new open(), which shows what reached the file.
 */
#include <gtest/gtest.h>

#include "DatabaseFixture.h"

namespace {

class Patients : public DatabaseFixture {
 protected:
  static PatientRecord patient(const std::string& name) {
    PatientRecord p;
    p.name = name;
    p.surname = "Gómez";
    p.birthDate = "1961-04-02";
    return p;
  }

  // A sample file whose 4096-byte header holds the text.
  void writeEcg(const std::string& name, const std::string& header) {
    std::string bytes = header;
    // resize pads with zero bytes, so the samples begin at 4096, the offset that header() states;
    // longer text would be cut.
    bytes.resize(4096, '\0');
    bytes += std::string(26, '\x01');
    write(name, bytes);
  }

  static std::string header(const std::string& patientId, const std::string& name) {
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ergoFile version=\"1\" offsetToData=\"4096\">"
           "<studyID>3</studyID><patientID>" +
           patientId + "</patientID><patient><name>" + name +
           "</name><surname>P\xE9rez</surname><age>40</age></patient><ecg/></ergoFile>";
  }

  // Walks with the database's own cursor, so a walk the caller has under way loses its place.
  std::vector<int> ids(TVclErgoDatabase& database) {
    std::vector<int> found;
    PatientRecord p;
    for (bool more = database.firstPatient(p); more; more = database.nextPatient(p)) found.push_back(p.id);
    return found;
  }
};

TEST_F(Patients, AddUpdateFindDelete) {
  TVclErgoDatabase& database = open();
  PatientRecord ana = patient("  Ana ");
  database.addPatient(ana);
  EXPECT_EQ(ana.id, 1);
  PatientRecord twin = patient("Luis");
  database.addPatient(twin);  // no study in between: the numbers of files and patients count
  EXPECT_EQ(twin.id, 2);

  PatientRecord found;
  ASSERT_TRUE(database.findPatient(1, found));
  EXPECT_EQ(found.name.str(), "  Ana ");
  EXPECT_EQ(found.surname.str(), "Gómez");

  ana.city = "Córdoba";
  database.updatePatient(ana);
  PatientRecord stranger = patient("Nadie");
  stranger.id = 50;
  // Neither this call nor the delete adds or removes anything: number 50 is not in the index,
  // which still lists 1 and 2.
  database.updatePatient(stranger);
  database.deletePatient(50);

  EXPECT_NE(read("PATIENTS").find("<city>C\xF3rdoba</city>"), std::string::npos);
  TVclErgoDatabase& reopened = open();
  EXPECT_EQ(ids(reopened), (std::vector<int>{1, 2}));
  ASSERT_TRUE(reopened.findPatient(1, found));
  EXPECT_EQ(found.name.str(), "Ana");  // stored trimmed
  EXPECT_EQ(found.city.str(), "Córdoba");
  reopened.deletePatient(1);
  EXPECT_EQ(ids(reopened), (std::vector<int>{2}));
}

TEST_F(Patients, InsertKeepsTheRecordsOwnNumberOrOverwritesIt) {
  TVclErgoDatabase& database = open();
  PatientRecord first = patient("Ana");
  database.addPatient(first);
  PatientRecord missing = patient("Eva");
  missing.id = 7;
  database.insertPatient(missing);
  PatientRecord again = patient("Inés");
  again.id = 7;
  // The same number again replaces Eva with Inés; there is no second entry 7.
  database.insertPatient(again);
  TVclErgoDatabase& reopened = open();
  EXPECT_EQ(ids(reopened), (std::vector<int>{1, 7}));
  PatientRecord found;
  ASSERT_TRUE(reopened.findPatient(7, found));
  EXPECT_EQ(found.name.str(), "Inés");
}

TEST_F(Patients, FindMissesLeaveTheLastRecordAndRestartAWalk) {
  TVclErgoDatabase& database = open();
  for (const char* name : {"A", "B", "C"}) {
    PatientRecord p = patient(name);
    database.addPatient(p);
  }
  PatientRecord walked;
  ASSERT_TRUE(database.firstPatient(walked));
  PatientRecord found;
  EXPECT_FALSE(database.findPatient(99, found));
  // The failed search went through the table and left its last record, C, in found.
  EXPECT_EQ(found.name.str(), "C");
  EXPECT_FALSE(database.nextPatient(walked));  // the search moved the cursor to the end
  EXPECT_TRUE(database.findPatient(1, found));
  // Finding 1 put the cursor on the first entry, so the next one is 2.
  EXPECT_TRUE(database.nextPatient(walked));
  EXPECT_EQ(walked.id, 2);

  TVclErgoDatabase& empty = open();
  // ids() returns a finished vector before the loop starts, so the deletions do not disturb the
  // walk.
  for (int id : ids(empty)) empty.deletePatient(id);
  PatientRecord untouched = patient("Z");
  EXPECT_FALSE(empty.findPatient(1, untouched));
  EXPECT_EQ(untouched.name.str(), "Z");
}

TEST_F(Patients, NewNumbersAreAboveEveryStudyPatientAndStudyFile) {
  TVclErgoDatabase& database = open();
  StudyRecord study;
  study.id = 7;
  // The document is written straight to the folder; the rebuild brings study 7 into the index, so
  // the next patient gets 8.
  database.writeStudyDocument(path("00000007.study"), study, nullptr);
  database.rebuildStudyIndex();
  PatientRecord p = patient("A");
  database.addPatient(p);
  EXPECT_EQ(p.id, 8);

  // Number 31 counts through its ".beats" file, 90 does not because ".txt" is not a study file,
  // and "notes.ecg" has no number: the result is 31 + 1 = 32.
  write("00000031.beats", "");
  write("00000090.txt", "");
  write("notes.ecg", "");
  database.addPatient(p);
  EXPECT_EQ(p.id, 32);
}

TEST_F(Patients, RebuildFromTheSampleFileHeaders) {
  // Patients are told apart by number, so the two named Ana stay two entries. The other three
  // files give none: an unreadable number, XML that breaks off, and a header without a patient
  // element.
  writeEcg("00000003.ecg", header("3", "Ana"));
  writeEcg("00000004.ecg", header("4", "Ana"));
  writeEcg("00000005.ecg", header("cinco", "Eva"));
  writeEcg("00000006.ecg", "<ergoFile><patient><name>Rota");
  writeEcg("00000008.ecg", "<ergoFile><patientID>8</patientID></ergoFile>");
  TVclErgoDatabase& database = open();  // no "PATIENTS" yet: rebuilt at start
  EXPECT_EQ(ids(database), (std::vector<int>{3, 4}));
  PatientRecord p;
  ASSERT_TRUE(database.findPatient(4, p));
  EXPECT_EQ(p.name.str(), "Ana");
  EXPECT_EQ(p.surname.str(), "Pérez");
  // The patient number that does not read, and the study index's rebuild naming the
  // recordings without their study documents.
  EXPECT_EQ(database.getNotes().size(), 2u);
}

}  // namespace
