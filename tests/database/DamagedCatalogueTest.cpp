/*
 * Puts broken or odd bytes in the data folder and checks what the next start makes of them. An
 * unreadable catalogue is kept as a copy ending in ".damaged" and a note names it, while the
 * others load as usual; a bad entry inside a readable catalogue is passed over by itself. Damaged
 * catalogues are written while no database is open, because catalogues are read at start. The last
 * test turns to writing, where a failure must leave the old file in place.
 */
#include <gtest/gtest.h>

#include "AcquisitionRecord.h"
#include "DatabaseFixture.h"
#include "ErgoError.h"
#include "StartupLabels.h"

namespace {

class DamagedCatalogue : public DatabaseFixture {
 protected:
  // A first start, then the catalogue replaced by the bytes given.
  void damage(const std::string& name, const std::string& bytes) {
    // The start creates the other catalogues and Ana gives the patient index one entry, so a test
    // can tell a table that loaded from one that was lost.
    open();
    PatientRecord patient;
    patient.name = "Ana";
    db->addPatient(patient);
    db.reset();
    write(name, bytes);
  }
};

TEST_F(DamagedCatalogue, ATruncatedCatalogueIsSetAsideAndTheOthersLoad) {
  for (const char* name : {"STUDIES", "PATIENTS", "PROTOCOLS", "RISKFACTORS", "HEADINGS", "ACQTEMPLATES",
                           "COLORS", "AUXTABLES", "DefaultReportOptions"}) {
    SCOPED_TRACE(name);
    db.reset();
    std::filesystem::remove_all(dataFolder());
    const std::string broken = "<?xml version='1.0'?><root version='1'><entry>cut off";
    damage(name, broken);
    TVclErgoDatabase& database = open();
    ASSERT_EQ(database.getNotes().size(), 1u);
    EXPECT_NE(database.getNotes()[0].find(name), std::string::npos);
    EXPECT_EQ(read(std::string(name) + ".damaged"), broken);

    const bool patients = std::string(name) == "PATIENTS";
    PatientRecord patient;
    // Ana stands in the patient index alone, with no recording to rebuild her from, so damage to
    // "PATIENTS" loses her.
    EXPECT_EQ(database.firstPatient(patient), !patients);
    TErgoProtocol bruce;
    EXPECT_EQ(database.getProtocol("Bruce", bruce), std::string(name) != "PROTOCOLS");
    // A damaged table stays empty: the built-in rows go in when the file is absent, not when it is
    // unreadable.
    EXPECT_EQ(database.riskFactors.size(), std::string(name) == "RISKFACTORS" ? 0u : 15u);
    EXPECT_EQ(database.acqTemplates.size(), std::string(name) == "ACQTEMPLATES" ? 0u : 2u);
    EXPECT_EQ(database.findColorGroup("default") == nullptr, std::string(name) == "COLORS");

    // A change writes a complete new catalogue; the damaged one stays aside.
    database.addPatient(patient);
    database.setProtocol("Nuevo", bruce);
    database.saveHeadings();
    database.saveAuxTables();
    database.saveColors();
    db.reset();
    EXPECT_EQ(read(std::string(name) + ".damaged"), broken);
    EXPECT_TRUE(open().getNotes().empty());
  }
}

TEST_F(DamagedCatalogue, ADamagedStudyIndexIsRebuiltAtOnce) {
  useStartupLabels();
  StudyRecord record = acquisitionRecord();
  // open() is evaluated before the argument, so db already points to the new database when
  // createStudy runs.
  open().closeStudy(db->createStudy(record));
  db.reset();
  // The study's own document is still in the folder, and the index entry is rebuilt from it
  // without a call to rebuildStudyIndex.
  write("STUDIES", "<studyTable version='1'><study id='1'>");
  StudyRecord listed;
  ASSERT_TRUE(open().firstStudy(listed));
  EXPECT_EQ(listed.id, 1);
  EXPECT_EQ(db->getNotes().size(), 1u);
  ASSERT_TRUE(open().firstStudy(listed));  // and saved: the next start has nothing to tell
  EXPECT_TRUE(db->getNotes().empty());
}

TEST_F(DamagedCatalogue, EachNoteIsHandedOutOnceAndItsListenerToldWhenItIsKept) {
  damage("COLORS", "<a>");
  TVclErgoDatabase& database = open();
  int told = 0;
  // Set after the start, so the note about "COLORS" is not counted; told reaches 1 through the
  // rebuild alone.
  database.setNoteListener([&] { ++told; });
  const std::vector<std::string> atStart = database.takeNewNotes();
  ASSERT_EQ(atStart.size(), 1u);
  EXPECT_TRUE(atStart[0].starts_with("El archivo \"COLORS\" no se pudo leer (")) << atStart[0];
  EXPECT_TRUE(database.takeNewNotes().empty());

  write("00000009.study", "<ergoStudy id='nueve'/>");
  database.rebuildStudyIndex();
  EXPECT_EQ(told, 1);
  EXPECT_EQ(database.takeNewNotes(),
            std::vector<std::string>{
                "El índice de estudios se rehízo sin estos documentos, que siguen en la "
                "carpeta de datos:\n\"00000009.study\": su número de estudio no es un número"});
  // Taking notes does not remove them: getNotes still holds the one from the start and the one
  // from the rebuild.
  EXPECT_EQ(database.getNotes().size(), 2u);
}

TEST_F(DamagedCatalogue, EachDamagedFileKeepsItsOwnCopy) {
  damage("COLORS", "<a>");
  open();
  db.reset();
  // The first copy already has the name "COLORS.damaged", so the second takes the suffix ".2"
  // instead of overwriting it.
  write("COLORS", "<b>");
  open();
  EXPECT_EQ(read("COLORS.damaged"), "<a>");
  EXPECT_EQ(read("COLORS.damaged.2"), "<b>");
}

TEST_F(DamagedCatalogue, EntriesWithoutUsableNumbersArePassedOver) {
  // A number must read in full: "4x" is refused, not taken as 4, and the walk gives 1 and 3.
  write(
      "STUDIES",
      "<studyTable version='1'><study id='1'/><study id='dos'/><study id='3'/><study id='4x'/></studyTable>");
  write("PATIENTS",
        "<patientTable version='1'><patient id=''><name>A</name></patient><patient id='5'/></patientTable>");
  write("RISKFACTORS",
        "<riskFactorTable version='1'><riskFactor name='A'><state>0</state></riskFactor>"
        "<riskFactor name='B'><state>-</state></riskFactor><riskFactor name='C'/></riskFactorTable>");
  TVclErgoDatabase& database = open();
  std::vector<int> studies;
  StudyRecord study;
  for (bool more = database.firstStudy(study); more; more = database.nextStudy(study))
    studies.push_back(study.id);
  EXPECT_EQ(studies, (std::vector<int>{1, 3}));
  PatientRecord patient;
  ASSERT_TRUE(database.firstPatient(patient));
  EXPECT_EQ(patient.id, 5);
  EXPECT_FALSE(database.nextPatient(patient));
  ASSERT_EQ(database.riskFactors.size(), 1u);
  EXPECT_EQ(database.riskFactors[0].name, "A");
  // Five entries were passed over for four notes, so the notes are not one per entry.
  EXPECT_EQ(database.getNotes().size(), 4u);
}

TEST_F(DamagedCatalogue, AHugeTextFieldIsCutInTheRecordAndKeptInTheTables) {
  const std::string huge(10 * 1024 * 1024, 'x');
  write("STUDIES", "<studyTable version='1'><study id='1'><conclusion>" + huge + "</conclusion><doctorName>" +
                       huge + "</doctorName></study></studyTable>");
  write("HEADINGS", "<headingTable version='1'><heading><name>" + huge + "</name></heading></headingTable>");
  TVclErgoDatabase& database = open();
  StudyRecord study;
  ASSERT_TRUE(database.firstStudy(study));
  // The record's text fields have a fixed width, 49 characters for doctorName, while a heading
  // keeps all 10 MiB, also after a save and a new start.
  EXPECT_EQ(study.conclusion.str().size(), conclusionWidth - 1);
  EXPECT_EQ(study.doctorName.str().size(), 49u);
  ASSERT_EQ(database.headings.size(), 1u);
  EXPECT_EQ(database.headings[0].name.size(), huge.size());
  database.saveHeadings();
  EXPECT_EQ(open().headings[0].name, huge);
}

TEST_F(DamagedCatalogue, AFailedWriteLeavesTheOldFile) {
  TVclErgoDatabase& database = open();
  const std::string before = read("PROTOCOLS");
  std::filesystem::create_directory(path("PROTOCOLS.new"));  // the temporary file cannot be made
  TErgoProtocol protocol;
  EXPECT_THROW(database.setProtocol("X", protocol), ErgoError);
  EXPECT_EQ(read("PROTOCOLS"), before);
}

}  // namespace
