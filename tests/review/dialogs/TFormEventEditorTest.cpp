/*
 * Runs TFormEventEditor as a modal dialog and works it as a user would. Each test sets the form's
 * public members, passes runModal a function that acts while the dialog is open, then checks the
 * result and what the members hold afterwards. Fields are found by object name, and times are
 * fractions of a day, as in the members.
 */
#include "TFormEventEditor.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "ModalSteps.h"

namespace {

// A wrong name is reported as a failure but doesn't stop the test; the caller still gets null.
template <typename T = QWidget>
T* child(QWidget& form, const char* name) {
  T* widget = form.findChild<T*>(name);
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

void click(QWidget& form, const char* name) {
  QTest::mouseClick(child<QAbstractButton>(form, name), Qt::LeftButton);
}

class EventEditorTest : public ::testing::Test {
 public:
  // 0.5 is noon, and 30 / 86400.0 adds thirty seconds, so the form starts with 12:00:00 to
  // 12:00:30.
  EventEditorTest() {
    form.description = "Depresión ST en V5";
    form.startTime = 0.5;
    form.endTime = 0.5 + 30 / 86400.0;
    form.showInReport = false;
    form.action = 2;
  }

  // Members are initialised in the order they are declared, and a widget needs the application to
  // exist, so this line must stay above the form.
  QApplication& application = testApplication();
  TFormEventEditor form;
};

// Day values shown as times of day and read back in whole seconds of the day.
TEST_F(EventEditorTest, TimesShownAndReadBack) {
  struct Case {
    double days;
    const char* shown;
    double readBack;
  };
  // Fractions of a second are cut, 7.6 becoming 7, and whole days are dropped, 3.75 becoming
  // 18:00. The last value is 0.4 ms before midnight and shows 00:00:00, not 23:59:59: such a tiny
  // remainder is rounded up before the seconds are cut.
  const Case cases[] = {
      {0.5, "12:00:00", 0.5},
      {0.0, "00:00:00", 0.0},
      {(9 * 3600 + 5 * 60 + 7.6) / 86400.0, "09:05:07", (9 * 3600 + 5 * 60 + 7) / 86400.0},
      {3.75, "18:00:00", 0.75},
      {(86400 - 0.0004) / 86400.0, "00:00:00", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    form.startTime = c.days;
    form.endTime = c.days;
    EXPECT_EQ(runModal(form,
                       [&] {
                         EXPECT_EQ(child<QLineEdit>(form, "edStartTime")->text(), c.shown);
                         click(form, "btOK");
                       }),
              mrOk);
    // 1e-9 of a day is under a tenth of a millisecond, so a time wrong by one second fails.
    EXPECT_NEAR(form.startTime, c.readBack, 1e-9);
    EXPECT_NEAR(form.endTime, c.readBack, 1e-9);
  }
}

// Confirming unchanged keeps description and flags; the choices typed are stored.
TEST_F(EventEditorTest, ChoicesStoredOnOk) {
  EXPECT_EQ(runModal(form,
                     [&] {
                       EXPECT_TRUE(child<QRadioButton>(form, "rbViewNo")->isChecked());
                       EXPECT_TRUE(child<QRadioButton>(form, "rbBoth")->isChecked());
                       EXPECT_EQ(form.focusWidget(), child(form, "edDescription"));
                       click(form, "btOK");
                     }),
            mrOk);
  EXPECT_EQ(form.description, "Depresión ST en V5");
  EXPECT_FALSE(form.showInReport);
  EXPECT_EQ(form.action, 2);

  // Hiding the group doesn't switch off the action: rbPrint is still read back as 1, where rbBoth
  // stood for 2.
  form.setActionVisible(false);
  EXPECT_EQ(runModal(form,
                     [&] {
                       EXPECT_FALSE(child(form, "rgAction")->isVisible());
                       child<QLineEdit>(form, "edDescription")->setText("Extrasístole");
                       click(form, "rbViewYes");
                       click(form, "rbPrint");
                       QLineEdit* end = child<QLineEdit>(form, "edEndTime");
                       end->selectAll();
                       // Only digits are typed; the field puts the colons in itself.
                       QTest::keyClicks(end, "123015");
                       EXPECT_EQ(end->text(), "12:30:15");
                       click(form, "btOK");
                     }),
            mrOk);
  EXPECT_EQ(form.description, "Extrasístole");
  EXPECT_TRUE(form.showInReport);
  EXPECT_EQ(form.action, 1);
  EXPECT_NEAR(form.endTime, (12 * 3600 + 30 * 60 + 15) / 86400.0, 1e-9);
}

// An invalid time or an end before the start keeps the dialog open with a message and the
// members untouched; Cancel then closes without reading the times.
TEST_F(EventEditorTest, InvalidTimesRefusedAndCancelled) {
  struct Case {
    const char* start;
    const char* end;
    const char* message;
  };
  // "12:0" shows up as "12:0_:__" in the message because the field fills the missing places with
  // underscores. The last row has two valid times, but the end is one second too early.
  const Case cases[] = {
      {"25:00:00", "12:00:30", "'25:00:00' no es una hora válida"},
      {"12:00:00", "12:61:00", "'12:61:00' no es una hora válida"},
      {"12:0", "12:00:30", "'12:0_:__' no es una hora válida"},
      {"12:00:30", "12:00:29", "El fin no puede ser anterior al inicio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    QString shown;
    const ModalResult result = runModal(form, [&] {
      child<QLineEdit>(form, "edDescription")->setText("cambiada");
      child<QLineEdit>(form, "edStartTime")->setText(c.start);
      child<QLineEdit>(form, "edEndTime")->setText(c.end);
      // Must be set up before the click, which doesn't return until the message box has been
      // answered.
      answerNextMessage(QMessageBox::Ok, &shown);
      click(form, "btOK");
      EXPECT_TRUE(form.isVisible());
      EXPECT_EQ(shown.toStdString(), c.message);
      click(form, "btCancel");
    });
    EXPECT_EQ(result, mrCancel);
    // "cambiada" was typed before OK was refused, so this shows that neither the refusal nor
    // Cancel stored it.
    EXPECT_EQ(form.description, "Depresión ST en V5");
    EXPECT_EQ(form.startTime, 0.5);
  }

  // An end equal to the start is accepted; only an earlier one is refused. 0.25 is exactly
  // 06:00:00, so it comes back without rounding.
  form.startTime = form.endTime = 0.25;
  EXPECT_EQ(runModal(form, [&] { click(form, "btOK"); }), mrOk);
  EXPECT_EQ(form.endTime, 0.25);
}

}  // namespace
