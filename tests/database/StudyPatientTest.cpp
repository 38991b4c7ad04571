// A study and its patient share one number: catalogues that a careless edit or damage
// left disagreeing with the study's own files never show a study under another
// patient's name, nor lose a patient's name.
#include <gtest/gtest.h>

#include "ErrorText.h"
#include "StudyFixture.h"
#include "Translation.h"

namespace {

class StudyPatients : public StudyFixture {
 protected:
  // Studies 1, 2 and 3 of Ana, Beto and Carla, recorded and closed.
  void SetUp() override {
    TVclErgoDatabase& database = open();
    for (const char* name : names) {
      TErgoStudy* study = newStudy(database, name);
      appendSamples(*study, 500);
      study->status = TErgoStudy::acquiredStudy;
      database.saveStudy(*study);
      database.closeStudy(study);
    }
    db.reset();
  }

  // Replaces the one occurrence of `from` in the file.
  void patch(const std::string& name, const std::string& from, const std::string& to) {
    std::string bytes = read(name);
    const size_t at = bytes.find(from);
    ASSERT_NE(at, std::string::npos) << name << ": " << from;
    ASSERT_EQ(bytes.find(from, at + 1), std::string::npos) << name << ": " << from;
    write(name, bytes.replace(at, from.size(), to));
  }

  // The patient's name that the study shows when opened.
  std::string shownName(int id) {
    TErgoStudy* study = db->openStudy(id);
    if (!study) return "<not listed>";
    const std::string name = study->properties["patient/name"];
    db->closeStudy(study);
    return name;
  }

  // Blanks the name and surname in the header of the study's recording, keeping its size.
  void blankHeaderNames(int id, const std::string& name) {
    const std::string ecg = "0000000" + std::to_string(id) + ".ecg";
    patch(ecg, "<name>" + name + "</name>", "<name>" + std::string(name.size(), ' ') + "</name>");
    patch(ecg,
          "<surname>Pe\xF1"
          "a</surname>",
          "<surname>    </surname>");
  }

  // The patient that lists show for the study.
  std::string listedName(int id) {
    StudyRecord record;
    bool found = db->firstStudy(record);
    while (found && record.id != id) found = db->nextStudy(record);
    PatientRecord patient;
    if (!found || !db->findStudyPatient(record, patient)) return "<none>";
    return patient.name.str() + " " + patient.surname.str();
  }

  std::vector<int> listedStudies() {
    std::vector<int> ids;
    StudyRecord record;
    for (bool more = db->firstStudy(record); more; more = db->nextStudy(record)) ids.push_back(record.id);
    return ids;
  }

  static constexpr const char* names[] = {"Ana", "Beto", "Carla"};
};

TEST_F(StudyPatients, AStudyWhoseCatalogueOrHeaderNamesAnotherPatientIsRefusedNamingTheFile) {
  const struct {
    const char* file;
    const char* from;
    const char* to;
    const char* message;  // empty when study 3 opens as Carla's
  } cases[] = {
      {"STUDIES", "<patientId>3</patientId>", "<patientId>1</patientId>",
       "El archivo \"%s\" indica el paciente 1 para el estudio 3; deben tener el mismo número."},
      {"00000003.ecg", "<patientID>3</patientID>", "<patientID>1</patientID>",
       "El archivo \"%s\" no es del estudio 3: su cabecera indica el paciente 1."},
      {"00000003.ecg", "<patientID>3</patientID>", "<patientID>tres</patientID>",
       "El archivo \"%s\" no es del estudio 3: su cabecera no indica el paciente."},
      // The document's patient number is rewritten by every save: it is not checked.
      {"00000003.study", "<patientId>3</patientId>", "<patientId>1</patientId>", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.to);
    const std::string kept = read(c.file);
    patch(c.file, c.from, c.to);
    open();
    const auto before = folderContents();
    if (*c.message) {
      EXPECT_EQ(errorText([&] { db->openStudy(3); }), i18n::substitute(c.message, {path(c.file).string()}));
      EXPECT_FALSE(db->isStudyOpen(3));
      const auto after = folderContents();
      for (const auto& [name, bytes] : after)
        EXPECT_TRUE(before.contains(name) && before.at(name) == bytes) << name;
    } else {
      EXPECT_EQ(shownName(3), "Carla");
    }
    EXPECT_EQ(shownName(1), "Ana");
    db.reset();
    write(c.file, kept);
  }
}

TEST_F(StudyPatients, ANumberHeldTwiceInPatientsGivesTheStudyTheEntryItsHeaderNames) {
  patch("PATIENTS", "<patient id=\"1\">", "<patient id=\"3\">");
  open();
  EXPECT_EQ(db->getNotes(),
            std::vector<std::string>{"\"PATIENTS\" tiene el número de paciente 3 más de una vez."});
  EXPECT_EQ(shownName(3), "Carla");
  EXPECT_EQ(shownName(3), "Carla");
  EXPECT_EQ(db->getNotes().size(), 1u);                                       // noted once, at start
  EXPECT_EQ(read("PATIENTS").find("<patient id=\"1\">"), std::string::npos);  // kept as written

  // Neither entry named as the header names its patient: the header decides, noted. Two
  // identical entries (a line copied twice) are one patient. A header naming nobody cannot
  // tell different entries apart: refused.
  const struct {
    const char* from;
    const char* to;
    bool blankHeader;
    const char* shown;  // empty when refused
  } cases[] = {
      {"<name>Carla</name>", "<name>Carlota</name>", false, "Carla"},
      {"<name>Ana</name>", "<name>Carla</name>", false, "Carla"},
      {"<name>Ana</name>", "<name>Carla</name>", true, "Carla"},
      {"<name>Carla</name>", "<name>Carlota</name>", true, ""},
  };
  db.reset();
  const std::string twice = read("PATIENTS");
  const std::string header = read("00000003.ecg");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.to) + (c.blankHeader ? " blank header" : ""));
    patch("PATIENTS", c.from, c.to);
    if (c.blankHeader) blankHeaderNames(3, "Carla");
    open();
    if (*c.shown) {
      EXPECT_EQ(shownName(3), c.shown);
    } else {
      EXPECT_EQ(
          errorText([&] { db->openStudy(3); }),
          i18n::substitute(
              "El archivo \"%s\" tiene más de un paciente con el número 3 (%s) y la cabecera "
              "de \"%s\" no indica cuál es el del estudio.",
              {path("PATIENTS").string(), "\"Ana Peña\", \"Carlota Peña\"", path("00000003.ecg").string()}));
      EXPECT_FALSE(db->isStudyOpen(3));
    }
    db.reset();
    write("PATIENTS", twice);
    write("00000003.ecg", header);
  }

  // Finding, updating and saving lose no name: study 3's patient is the entry its header
  // names, and study 1, whose entry carries another number, is named by its header and
  // listed again.
  open();
  EXPECT_EQ(shownName(1), "Ana");
  PatientRecord carla;
  ASSERT_TRUE(db->findPatient(3, carla));  // as the study-data dialog finds the study's patient
  EXPECT_EQ(carla.name.str(), "Carla");
  carla.city = "Rosario";
  db->updatePatient(carla);
  EXPECT_NE(read("PATIENTS").find("<name>Ana</name>"), std::string::npos);
  for (const int id : {3, 1}) {
    TErgoStudy* study = db->openStudy(id);
    ASSERT_NE(study, nullptr);
    db->saveStudy(*study);
    db->closeStudy(study);
  }
  PatientRecord ana;
  ASSERT_TRUE(db->findPatient(1, ana));
  EXPECT_EQ(ana.name.str(), "Ana");
  EXPECT_NE(read("00000001.ecg").find("<name>Ana</name>"), std::string::npos);
  EXPECT_EQ(shownName(3), "Carla");
}

// PATIENTS with the entries of patients 2 and 3 swapped (each keeping its number), or
// re-encoded by a text editor (UTF-8 bytes under its ISO-8859-1 declaration).
// A test stopped by a crash before any beat: status NEW_STUDY with samples in its recording.
// Its header names its patient as a processed study's does, and opening keeps it there.
TEST_F(StudyPatients, AnInterruptedStudyWithSamplesTakesItsPatientFromItsHeader) {
  std::string studies = read("STUDIES");
  const size_t entry = studies.find("ACQUIRED_STUDY", studies.find("<study id=\"2\">"));
  write("STUDIES", studies.replace(entry, 14, "NEW_STUDY"));
  patch("00000002.study", "ACQUIRED_STUDY", "NEW_STUDY");
  patch("PATIENTS", "<name>Beto</name>", "<name>Zoe</name>");
  open();
  EXPECT_EQ(listedName(2), "Beto Peña");
  EXPECT_EQ(shownName(2), "Beto");
  EXPECT_NE(read("00000002.ecg").find("<name>Beto</name>"), std::string::npos);
  ASSERT_EQ(db->getNotes().size(), 1u);
  EXPECT_NE(db->getNotes()[0].find("\"Zoe Pe\xC3\xB1"
                                   "a\""),
            std::string::npos)
      << db->getNotes()[0];
}

TEST_F(StudyPatients, TheRecordingNamesItsPatientAndASaveMendsPatients) {
  const std::string swapped = [&] {
    std::string bytes = read("PATIENTS");
    const size_t beto = bytes.find("<name>Beto</name>"), carla = bytes.find("<name>Carla</name>");
    bytes.replace(carla, 18, "<name>Beto</name>");
    return bytes.replace(beto, 17, "<name>Carla</name>");
  }();
  const std::string reencoded = [&] {
    std::string bytes = read("PATIENTS");
    for (size_t at = bytes.find("Pe\xF1"
                                "a");
         at != std::string::npos; at = bytes.find("Pe\xF1"
                                                  "a",
                                                  at))
      bytes.replace(at, 4,
                    "Pe\xC3\xB1"
                    "a");
    return bytes;
  }();
  const struct {
    const std::string& patients;
    const char* listed;  // study 2's patient in PATIENTS, as the note names it
  } cases[] = {{swapped, "Carla Peña"}, {reencoded, "Beto PeÃ±a"}};
  const std::string kept = read("PATIENTS");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listed);
    write("PATIENTS", c.patients);
    open();
    EXPECT_EQ(listedName(2), "Beto Peña");
    TErgoStudy* study = db->openStudy(2);
    ASSERT_NE(study, nullptr);
    EXPECT_EQ(study->properties["patient/name"], "Beto");
    EXPECT_EQ(study->properties["patient/surname"], "Peña");
    const std::string note = i18n::substitute(
        "\"PATIENTS\" nombra \"%s\" al paciente del estudio 2 y la cabecera de su registro \"Beto Peña\"; el "
        "estudio toma el de la cabecera, que se guardará en \"PATIENTS\".",
        {c.listed});
    EXPECT_EQ(db->getNotes(), std::vector<std::string>{note});
    study->properties["conclusion"] = "Sin cambios";
    db->saveStudy(*study);
    db->closeStudy(study);
    EXPECT_EQ(shownName(2), "Beto");
    EXPECT_EQ(db->getNotes().size(), 1u);  // noted once
    PatientRecord beto;
    ASSERT_TRUE(db->findPatient(2, beto));
    EXPECT_EQ(beto.name.str() + " " + beto.surname.str(), "Beto Peña");
    EXPECT_NE(read("00000002.ecg").find("<name>Beto</name>"), std::string::npos);
    db.reset();
    write("PATIENTS", kept);
  }
}

TEST_F(StudyPatients, AHeaderNamingNobodyLeavesThePatientToPatients) {
  blankHeaderNames(2, "Beto");
  const std::string patients = read("PATIENTS");
  open();
  EXPECT_EQ(listedName(2), "Beto Peña");
  TErgoStudy* study = db->openStudy(2);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->properties["patient/name"], "Beto");
  study->properties["conclusion"] = "Sin cambios";
  db->saveStudy(*study);
  db->closeStudy(study);
  EXPECT_TRUE(db->getNotes().empty());
  EXPECT_EQ(read("PATIENTS"), patients);
  EXPECT_NE(read("00000002.ecg").find("<name>Beto</name>"), std::string::npos);

  // Nor does a rebuild of the patient index ("Restablecer datos").
  blankHeaderNames(2, "Beto");
  open();
  db->rebuildPatientIndex();
  PatientRecord beto;
  ASSERT_TRUE(db->findPatient(2, beto));
  EXPECT_EQ(beto.name.str() + " " + beto.surname.str(), "Beto Peña");
}

TEST_F(StudyPatients, AStudyIndexHoldingANumberTwiceIsSetAsideAndRebuilt) {
  const std::string twice = [&] {
    std::string bytes = read("STUDIES");
    return bytes.replace(bytes.find("<study id=\"2\">"), 14, "<study id=\"1\">");
  }();
  write("STUDIES", twice);
  open();
  EXPECT_EQ(read("STUDIES.damaged"), twice);
  ASSERT_EQ(db->getNotes().size(), 1u);
  EXPECT_NE(db->getNotes()[0].find("se guardó aparte como \"STUDIES.damaged\""), std::string::npos);
  EXPECT_EQ(listedStudies(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(shownName(1), "Ana");
  EXPECT_EQ(shownName(2), "Beto");
}

TEST_F(StudyPatients, ARebuildSkipsADocumentThatIsNotItsFilesStudy) {
  std::filesystem::remove(path("STUDIES"));
  write("00000001.study", read("00000002.study"));
  open();
  EXPECT_EQ(db->getNotes(),
            std::vector<std::string>{"El índice de estudios se rehízo sin estos documentos, que siguen en la "
                                     "carpeta de datos:\n\"00000001.study\": su raíz indica el estudio 2"});
  EXPECT_EQ(listedStudies(), (std::vector<int>{2, 3}));
  EXPECT_EQ(shownName(2), "Beto");
}

TEST_F(StudyPatients, ADamagedPatientIndexIsRebuiltAndNoSaveLosesAName) {
  const std::string whole = read("PATIENTS");
  write("PATIENTS", whole.substr(0, whole.size() / 2));
  open();
  ASSERT_EQ(db->getNotes().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(path("PATIENTS.damaged")));
  TErgoStudy* study = db->openStudy(2);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->properties["patient/name"], "Beto");
  study->properties["conclusion"] = "Sin cambios";
  db->saveStudy(*study);
  db->closeStudy(study);

  open();
  EXPECT_TRUE(db->getNotes().empty());
  for (int id = 1; id <= 3; ++id) {
    SCOPED_TRACE(id);
    const std::string name = names[id - 1];
    PatientRecord patient;
    ASSERT_TRUE(db->findPatient(id, patient));
    EXPECT_EQ(patient.name.str(), name);
    EXPECT_EQ(patient.surname.str(), "Peña");
    EXPECT_NE(read("0000000" + std::to_string(id) + ".ecg").find("<name>" + name + "</name>"),
              std::string::npos);
    EXPECT_EQ(shownName(id), name);
  }
}

}  // namespace
