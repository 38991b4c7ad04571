// Dialogs that take typed data ask before Escape or the close button drops it.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

#include "EscapeAsks.h"
#include "TBufferedSignal.h"
#include "TFormEventEditor.h"
#include "TFormInstitutionDataConfig.h"
#include "TFormPatientData.h"
#include "TFormSummaryEdit.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

namespace {

class EscapeAsks : public ::testing::Test {
 public:
  EscapeAsks() : database(temp / "data", temp / "DB.ini") {
    testApplication();
    ergoDatabase = &database;
  }
  ~EscapeAsks() override { ergoDatabase = nullptr; }

  TempDir temp;
  TVclErgoDatabase database;
};

template <typename T = QLineEdit>
T* child(QDialog& dialog, const char* name) {
  T* found = dialog.findChild<T*>(name);
  EXPECT_NE(found, nullptr) << name;
  return found;
}

TEST_F(EscapeAsks, InThePatientSummaryAndEventDialogs) {
  TFormPatientData patient;
  patient.patientRecord.surname = "López";
  TFormSummaryEdit summary;
  TBufferedSignal<short> leads(500, 1000, 3, 500);
  summary.signal = &leads;
  TFormEventEditor event;
  event.description = "Depresión ST";
  event.setActionVisible(false);  // as the study window's ECG view shows it
  const struct {
    QDialog* dialog;
    const char* field;
  } cases[] = {{&patient, "edSurname"}, {&patient, "edPhoneNumber"}, {&summary, "edBPM"},
               {&summary, "edComment"}, {&event, "edDescription"},   {&event, "edEndTime"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    expectEscapeAsksBeforeDroppingTyping(*c.dialog, typingInto(*c.dialog, c.field));
  }

  // A value typed into the stage's ST grid.
  expectEscapeAsksBeforeDroppingTyping(summary, typingIntoCell(summary, "gridST", 1, 1));
}

// The live test window's event editor closes at once: no question during the recording.
TEST_F(EscapeAsks, NotInTheLiveWindowsEventEditor) {
  TFormEventEditor event;
  event.setActionVisible(true);
  event.show();
  QTest::keyClicks(child(event, "edDescription"), "Dolor");
  MessageAnswers none(QMessageBox::No);
  QTest::keyClick(child(event, "edDescription"), Qt::Key_Escape);
  EXPECT_TRUE(none.texts.isEmpty());
  EXPECT_FALSE(event.isVisible());
}

// In the headings editor, Escape drops an edit (asking when something was typed) and closes
// the dialog while browsing, where every change is already stored.
TEST_F(EscapeAsks, InTheHeadingsEditorWhileEditing) {
  TFormInstitutionDataConfig headings;
  headings.show();
  child<QPushButton>(headings, "btAdd")->click();
  QTest::keyClicks(child(headings, "editInstitutionName"), "Clinica Sur");
  {
    MessageAnswers no(QMessageBox::No);
    QTest::keyClick(child(headings, "editInstitutionName"), Qt::Key_Escape);
    EXPECT_EQ(questions(no.texts), questions(1));
    EXPECT_EQ(child(headings, "editInstitutionName")->text(), "Clinica Sur");
    EXPECT_TRUE(child(headings, "editInstitutionName")->isEnabled()) << "still editing";
  }
  {
    MessageAnswers yes(QMessageBox::Yes);
    QTest::keyClick(child(headings, "editInstitutionName"), Qt::Key_Escape);
    EXPECT_EQ(questions(yes.texts), questions(1));
    EXPECT_TRUE(headings.isVisible());
    EXPECT_FALSE(child(headings, "editInstitutionName")->isEnabled()) << "the edit dropped";
  }
  // Stored, then browsing: nothing to ask.
  child<QPushButton>(headings, "btAdd")->click();
  QTest::keyClicks(child(headings, "editInstitutionName"), "Clinica Norte");
  child<QPushButton>(headings, "btOK")->click();
  MessageAnswers none(QMessageBox::No);
  QTest::keyClick(&headings, Qt::Key_Escape);
  EXPECT_TRUE(none.texts.isEmpty());
  EXPECT_FALSE(headings.isVisible());
}

}  // namespace
