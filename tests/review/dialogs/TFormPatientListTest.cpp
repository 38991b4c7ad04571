/*
 * Tests the patient list and the patient data dialog it opens, working on a real database. The
 * list reaches the dialog through the global FormPatientData, so the fixture creates that before
 * the list and deletes it after. Tests press the buttons of both dialogs, with handlers registered
 * beforehand to fill in and close the modal one, then compare the rows shown with the records the
 * database holds.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <memory>

#include "PatientDatabaseFixture.h"
#include "ShortDate.h"
#include "TFormPatientData.h"
#include "TFormPatientList.h"

namespace {

class PatientDialogs : public PatientDatabaseFixture {
 protected:
  void SetUp() override {
    PatientDatabaseFixture::SetUp();
    FormPatientData = new TFormPatientData;
    list = std::make_unique<TFormPatientList>();
  }

  // Takes things down in the reverse order of SetUp(): the list, then the dialog it uses, and the
  // base fixture last.
  void TearDown() override {
    list.reset();
    delete FormPatientData;
    FormPatientData = nullptr;
    PatientDatabaseFixture::TearDown();
  }

  QTreeWidget& rows() { return *list->findChild<QTreeWidget*>("listPatients"); }
  // Takes the dialog as an argument because the list and the patient dialog both have a button
  // called btOK.
  QPushButton& button(QWidget& dialog, const char* name) { return *dialog.findChild<QPushButton*>(name); }
  QLineEdit& edit(const char* name) { return *FormPatientData->findChild<QLineEdit*>(name); }

  std::vector<std::string> column(int index) {
    std::vector<std::string> texts;
    for (int row = 0; row < rows().topLevelItemCount(); ++row)
      texts.push_back(rows().topLevelItem(row)->text(index).toStdString());
    return texts;
  }

  // Finds the row by the surname in column 1. The loop does not stop at a match, so the last of
  // several equal surnames is selected; an unknown surname leaves the selection as it was.
  void select(const std::string& surname) {
    for (int row = 0; row < rows().topLevelItemCount(); ++row)
      if (rows().topLevelItem(row)->text(1).toStdString() == surname)
        rows().setCurrentItem(rows().topLevelItem(row));
  }

  void show() {
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
  }

  // Walks the open database with its first and next calls. They fill the same record each time, so
  // every patient is copied out before the next step.
  std::vector<PatientRecord> stored() {
    std::vector<PatientRecord> patients;
    PatientRecord p;
    for (bool more = database->firstPatient(p); more; more = database->nextPatient(p)) patients.push_back(p);
    return patients;
  }

  std::unique_ptr<TFormPatientList> list;
};

TEST_F(PatientDialogs, ListsInDatabaseOrderAndSortsAscendingWithoutRegardToCase) {
  addPatient("bravo", "Luis", "HC-3");
  addPatient("Álvarez", "Ana", "HC-1");
  addPatient("Zapata", "Eva", "HC-2");
  addPatient("Ábalos", "Juan", "HC-10");
  addPatient("alonso", "Pía", "HC-4");
  show();
  // Before any sort the rows follow the order in which the patients were added.
  EXPECT_EQ(column(1), (std::vector<std::string>{"bravo", "Álvarez", "Zapata", "Ábalos", "alonso"}));
  EXPECT_FALSE(button(*list, "btOK").isEnabled());
  EXPECT_FALSE(button(*list, "btEdit").isEnabled());

  // Accented capitals sort with their letter, lower and upper case alike.
  list->listPatientsColumnClick(1);
  const std::vector<std::string> bySurname{"Ábalos", "alonso", "Álvarez", "bravo", "Zapata"};
  EXPECT_EQ(column(1), bySurname);
  rows().header()->sectionClicked(1);  // a second click keeps ascending order
  EXPECT_EQ(column(1), bySurname);
  list->listPatientsColumnClick(0);
  EXPECT_EQ(column(0), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
  list->listPatientsColumnClick(3);
  // Hospital numbers are text and compare character by character, so "HC-10" comes before "HC-2".
  EXPECT_EQ(column(3), (std::vector<std::string>{"HC-1", "HC-10", "HC-2", "HC-3", "HC-4"}));
  // A number column compares as numbers once past nine rows.
  for (int i = 0; i < 6; ++i) addPatient("Extra", "X");
  // The extra patients went straight to the database, so the list has to be filled again. There
  // are now 5 + 6 = 11 rows; sorted as text, "9" would be last instead of "11".
  list->fillList();
  list->listPatientsColumnClick(0);
  EXPECT_EQ(column(0).back(), "11");

  select("Zapata");
  EXPECT_TRUE(button(*list, "btOK").isEnabled());
  button(*list, "btOK").click();
  EXPECT_EQ(list->result(), QDialog::Accepted);
  EXPECT_EQ(list->selectedSurname, "Zapata");
  EXPECT_EQ(list->selectedName, "Eva");
  EXPECT_EQ(list->selectedHospitalID, "HC-2");
  // Zapata was the third patient added, so the id is 3 although sorting has moved the row.
  EXPECT_EQ(list->selectedPatientId, 3);
}

TEST_F(PatientDialogs, NewModifyAndDeleteGoToTheDatabase) {
  PatientRecord ana = addPatient("Álvarez", "Ana", "HC-1", "F");
  ana.birthDate = shortdate::dateText(QDate(1961, 4, 2)).toStdString();
  database->updatePatient(ana);
  show();

  // New: the patient dialog starts from a cleared record (no birth date inherited).
  FormPatientData->patientRecord = ana;
  // The dialog was given Ana's record just above, so anything not cleared would show up in these
  // fields.
  onNextModal<TFormPatientData>([this](TFormPatientData&) {
    EXPECT_EQ(edit("edName").text(), "");
    EXPECT_EQ(FormPatientData->findChild<QComboBox*>("cbGender")->currentIndex(), -1);
    EXPECT_EQ(FormPatientData->findChild<QDateEdit*>("dtpBirthDate")->date(), QDate::currentDate());
    edit("edName").setText(QString(60, 'n'));  // more than the field holds
    edit("edSurname").setText("Bravo");
    FormPatientData->findChild<QComboBox*>("cbGender")->setCurrentText("M");
    button(*FormPatientData, "btOK").click();
  });
  button(*list, "btNew").click();
  ASSERT_EQ(stored().size(), 2u);
  const PatientRecord bravo = stored()[1];
  EXPECT_EQ(bravo.surname.str(), "Bravo");
  // Of the 60 characters entered, 49 are kept.
  EXPECT_EQ(bravo.name.str(), std::string(49, 'n'));
  EXPECT_EQ(bravo.gender.str(), "M");
  EXPECT_EQ(bravo.birthDate.str(), "");  // left at today: not stored
  EXPECT_EQ(column(1), (std::vector<std::string>{"Álvarez", "Bravo"}));

  // Modify: starts from the stored record; only the gender changes.
  select("Álvarez");
  onNextModal<TFormPatientData>([this](TFormPatientData&) {
    EXPECT_EQ(edit("edHospitalID").text(), "HC-1");
    EXPECT_EQ(FormPatientData->findChild<QDateEdit*>("dtpBirthDate")->date(), QDate(1961, 4, 2));
    FormPatientData->findChild<QComboBox*>("cbGender")->setCurrentText("M");
    button(*FormPatientData, "btOK").click();
  });
  button(*list, "btEdit").click();
  // The whole record is compared, so a field lost or altered on its way through the dialog fails
  // the test, not just a wrong gender.
  PatientRecord changed = ana;
  changed.gender = "M";
  EXPECT_EQ(stored()[0], changed);
  EXPECT_EQ(column(1), (std::vector<std::string>{"Álvarez", "Bravo"}));

  // Modify then Cancel writes nothing.
  select("Álvarez");
  onNextModal<TFormPatientData>([this](TFormPatientData&) {
    edit("edSurname").setText("Otro");
    button(*FormPatientData, "btCancel").click();
  });
  button(*list, "btEdit").click();
  EXPECT_EQ(stored()[0], changed);

  // Delete: No keeps the patient, Yes removes it.
  select("Bravo");
  QString question;
  answerNextMessage(QMessageBox::No, &question);
  button(*list, "btDelete").click();
  EXPECT_TRUE(question.startsWith("ATENCIÓN: se eliminarán los datos del paciente seleccionado."));
  EXPECT_EQ(stored().size(), 2u);
  select("Bravo");
  answerNextMessage(QMessageBox::Yes);
  button(*list, "btDelete").click();
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(column(1), (std::vector<std::string>{"Álvarez"}));
  // A second database object reads the same files, which shows that the deletion reached the disk
  // and not only the memory of the first.
  TVclErgoDatabase reread(temp / "data", temp / "DB.ini");
  PatientRecord p;
  EXPECT_FALSE(reread.findPatient(bravo.id, p));
}

TEST_F(PatientDialogs, PatientDialogGenderNotInItsListShowsNoneAndKeepsItUnlessChanged) {
  // Leaving the box at -1 must keep the stored "Femenino", which the box cannot show. Choosing
  // entry 1 must replace it with "M".
  const struct {
    int chosen;  // -1: none
    const char* stored;
  } cases[] = {{-1, "Femenino"}, {1, "M"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    PatientRecord record;
    record.id = 4;
    record.surname = "Ruiz";
    record.gender = "Femenino";
    // This text is not a date, so the date box falls back to today. Accepting without touching it
    // must leave the stored text as it is.
    record.birthDate = "no es fecha";
    FormPatientData->patientRecord = record;
    FormPatientData->newPatientMode = false;
    // runModal() runs these steps while the dialog is open and returns its result once OK has
    // closed it.
    const ModalResult result = runModal(*FormPatientData, [this, &c] {
      auto* gender = FormPatientData->findChild<QComboBox*>("cbGender");
      EXPECT_EQ(gender->currentIndex(), -1);
      EXPECT_EQ(FormPatientData->findChild<QDateEdit*>("dtpBirthDate")->date(), QDate::currentDate());
      gender->setCurrentIndex(c.chosen);
      button(*FormPatientData, "btOK").click();
    });
    EXPECT_EQ(result, mrOk);
    EXPECT_EQ(FormPatientData->patientRecord.gender.str(), c.stored);
    EXPECT_EQ(FormPatientData->patientRecord.birthDate.str(), "no es fecha");
    EXPECT_EQ(FormPatientData->patientRecord.id, 4);
  }
}

}  // namespace
