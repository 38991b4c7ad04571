/*
 * Exercises the study index, the STUDIES file, against the study documents beside it in a data
 * folder. Tests put documents or index text into the folder, let the database rebuild or reopen,
 * then compare what its first/next cursor yields. Opening rebuilds the index just when STUDIES is
 * absent, so a test that writes documents after opening has to call rebuildStudyIndex or remove
 * STUDIES before they show.
 */
#include <gtest/gtest.h>

#include "DatabaseFixture.h"
#include "TErgoStudy.h"

namespace {

class StudyIndex : public DatabaseFixture {
 protected:
  static StudyRecord record(int id) {
    StudyRecord r;
    r.id = id;
    // Differs from the ids the tests use, so a patient number taken from the study number shows
    // after a rebuild.
    r.patientId = 77;
    r.status = 2;
    r.studyDateTime = "20240131093000";
    r.recordingDateTime = "20240131093512";
    r.ECGSampleFormat = "signed short";
    r.ECGSamplingRate = " 250 ";
    r.ECGChannels = "13";
    r.ECGResolution = "10";
    r.ECGGainMin = "-5.00";
    r.ECGGainMax = "5.00";
    r.patientAge = "54";
    r.institutionName = "Clínica del Sur";
    r.doctorName = "Dra. Peña";
    r.conclusion = "Prueba negativa.";
    return r;
  }

  std::string studyFile(int id) const {
    char name[32];
    // Pads to eight digits: 3 gives "00000003.study". Even the longest int, 11 characters, fits in
    // the buffer with the extension.
    std::snprintf(name, sizeof name, "%08d.study", id);
    return name;
  }

  // A recorded study's document with its recording and beats beside it, which a rebuild
  // requires of it.
  void writeStudy(TVclErgoDatabase& database, const StudyRecord& r) {
    database.writeStudyDocument(path(studyFile(r.id)), r, nullptr);
    if (r.status == TErgoStudy::newStudy) return;
    std::string name = studyFile(r.id);
    // replace() changes name itself, so the second pass turns "00000003.ecg" into
    // "00000003.beats". Empty files will do for the rebuild.
    for (const char* extension : {".ecg", ".beats"})
      write(name.replace(name.find('.'), std::string::npos, extension), "");
  }

  std::vector<StudyRecord> walk(TVclErgoDatabase& database) {
    std::vector<StudyRecord> records;
    StudyRecord r;
    // firstStudy starts again from the beginning, so repeated walks over one database give the
    // same list.
    for (bool more = database.firstStudy(r); more; more = database.nextStudy(r)) records.push_back(r);
    return records;
  }
};

TEST_F(StudyIndex, RebuildReadsTheStudyDocumentsAndSurvivesARestart) {
  TVclErgoDatabase& database = open();
  StudyRecord padded = record(12);
  padded.patientAge = "  54\t";
  padded.conclusion = "\n Prueba negativa. \r\n";
  writeStudy(database, record(3));
  writeStudy(database, padded);
  // Cut off inside an element, so it is not well formed and adds no record: two remain of three
  // documents.
  write("00000020.study", "<ergoStudy version='1' id='20'><patientId>7</patientId><conclusion>cortado");
  database.rebuildStudyIndex();

  const std::vector<StudyRecord> records = walk(database);
  ASSERT_EQ(records.size(), 2u);
  StudyRecord expected = record(3);
  // Written with 77, the record comes back from the rebuild with the study's own number; study 12
  // likewise.
  expected.patientId = 3;
  EXPECT_EQ(records[0], expected);
  EXPECT_EQ(records[1].id, 12);
  EXPECT_EQ(records[1].patientId, 12);
  EXPECT_EQ(records[1].patientAge.str(), "54");
  EXPECT_EQ(records[1].conclusion.str(), "Prueba negativa.");
  // Blanks around the sampling rate are kept, unlike those around patientAge and conclusion.
  EXPECT_EQ(records[1].ECGSamplingRate.str(), " 250 ");

  EXPECT_EQ(walk(open()), records);
}

// Documents passed over stay in the data folder; a rebuild names them all, and why, in one note,
// told once however often the rebuild is run.
TEST_F(StudyIndex, EveryRebuildNamesTheDocumentsItPassesOverInOneNote) {
  TVclErgoDatabase& database = open();
  for (const int id : {1, 2, 3, 4}) writeStudy(database, record(id));
  StudyRecord started = record(5);  // a new study's document alone: a test killed as it started
  started.status = TErgoStudy::newStudy;
  writeStudy(database, started);
  const std::string whole = read(studyFile(1));
  write(studyFile(1), whole.substr(0, whole.size() / 2));
  // Has to come before the next line, which overwrites study 4's document: here its intact text,
  // with id 4, lands under study 3's name.
  write(studyFile(3), read(studyFile(4)));
  write(studyFile(4), "<ergoStudy id='cuatro'/>");
  const std::string expected =
      "El índice de estudios se rehízo sin estos documentos, que siguen en la carpeta de datos:\n"
      "\"00000001.study\": no es un documento XML bien formado\n"
      "\"00000003.study\": su raíz indica el estudio 4\n"
      "\"00000004.study\": su número de estudio no es un número\n"
      "\"00000005.study\": un documento sin ninguno de los demás archivos de su estudio";
  std::filesystem::remove(path("STUDIES"));
  EXPECT_EQ(open().getNotes(), std::vector<std::string>{expected});  // at start, without an index
  ASSERT_EQ(walk(*db).size(), 1u);
  EXPECT_EQ(walk(*db)[0].id, 2);
  db->rebuildStudyIndex();
  EXPECT_EQ(db->getNotes(), std::vector<std::string>{expected});  // the same note is told once
  for (const int id : {1, 3, 4, 5}) EXPECT_TRUE(std::filesystem::exists(path(studyFile(id))));
}

TEST_F(StudyIndex, StatusWordsAndTheProtocolType) {
  // A hand-written index, read as it stands because the file exists when the database opens.
  write("STUDIES",
        "<studyTable version='1'>"
        "<study id='1'><status>ACQUIRED_STUDY</status><protocol type='ERGOMETER'/></study>"
        "<study id='2'><status>LOST</status><protocol/></study>"
        "<study><patientId>x</patientId><comments>" +
            std::string(250, 'c') +
            "</comments></study>"
            "<!-- comment --><other id='9'/></studyTable>");
  const std::vector<StudyRecord> records = walk(open());
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].status, 1);
  EXPECT_EQ(records[0].protocolType.str(), "ERGOMETER");
  // An unknown status word reads as 0, as do a missing id and a patient number that is not a
  // number.
  EXPECT_EQ(records[1].status, 0);
  EXPECT_EQ(records[1].protocolType.str(), "");
  EXPECT_EQ(records[2].id, 0);
  EXPECT_EQ(records[2].patientId, 0);
  // 250 characters went in: the field keeps the first 99 and the read does not fail.
  EXPECT_EQ(records[2].comments.str().size(), 99u);
}

TEST_F(StudyIndex, WriterLeavesOutAnUnknownStatusAndTrimsTheTexts) {
  TVclErgoDatabase& database = open();
  StudyRecord odd = record(5);
  // No status word belongs to 9, so the writer omits the element instead of storing a number.
  odd.status = 9;
  odd.protocolType = " ECG ";
  odd.doctorName = "  Dr. Ruiz  ";
  writeStudy(database, odd);
  write("00000005.ecg", "");  // not a document alone, which a rebuild leaves out
  database.rebuildStudyIndex();
  EXPECT_EQ(read(studyFile(5)).find("<status>"), std::string::npos);
  const std::string text = read("STUDIES");
  EXPECT_NE(text.find("<doctorName>Dr. Ruiz</doctorName>"), std::string::npos);
  EXPECT_NE(text.find("<ECGSamplingRate> 250 </ECGSamplingRate>"), std::string::npos);
  // The index is stored in ISO-8859-1, where í is the single byte ED, not the two bytes of UTF-8.
  EXPECT_NE(text.find("<institutionName>Cl\xEDnica del Sur</institutionName>"), std::string::npos);
  EXPECT_NE(text.find("encoding=\"ISO-8859-1\""), std::string::npos);
  // A new study's document keeps its protocol type for the rebuild.
  EXPECT_EQ(walk(database).at(0).protocolType.str(), "ECG");
}

TEST_F(StudyIndex, AnExistingEmptyIndexIsNotRebuilt) {
  TVclErgoDatabase& database = open();
  // The first open has already left an empty index, so this document stays unlisted until STUDIES
  // is removed.
  writeStudy(database, record(4));
  EXPECT_TRUE(walk(open()).empty());
  std::filesystem::remove(path("STUDIES"));
  EXPECT_EQ(walk(open()).size(), 1u);
}

TEST_F(StudyIndex, CursorAtTheEndStaysThere) {
  TVclErgoDatabase& database = open();
  writeStudy(database, record(1));
  database.rebuildStudyIndex();
  StudyRecord r = record(99);
  EXPECT_TRUE(database.firstStudy(r));
  EXPECT_EQ(r.id, 1);
  // A mark that both failed calls must leave alone: at the end, nextStudy returns false without
  // touching the record.
  r.id = 42;
  EXPECT_FALSE(database.nextStudy(r));
  EXPECT_FALSE(database.nextStudy(r));
  EXPECT_EQ(r.id, 42);
}

}  // namespace
