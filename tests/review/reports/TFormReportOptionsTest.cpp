/*
 * Drives the report options dialog by widget name and compares the options stored in the study,
 * and the defaults stored in the database, before and after. The show helper binds the dialog to
 * the study's report data and runs a test's steps while it is modal; the steps must press a button
 * that closes it, or the modal run does not end. The options and databaseDefaults helpers take
 * snapshots as maps, so a whole set of settings can be compared at once. Both stores belong to the
 * fixture and keep their values from one dialog to the next within a test.
 */
#include "TFormReportOptions.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

#include "ErgoError.h"
#include "ModalSteps.h"
#include "ReportFixture.h"

namespace {

class ReportOptionsTest : public ReportFixture {
 protected:
  ReportOptionsTest() { testApplication(); }

  // Finds a widget by type and object name together. A missing name or a widget of another type
  // throws with the name as the message, so a renamed control is reported instead of a null
  // pointer being dereferenced.
  template <typename T>
  T& child(QDialog& form, const char* name) {
    T* widget = form.findChild<T*>(name);
    if (!widget) throw std::runtime_error(name);
    return *widget;
  }

  // Shows the dialog over the study's report data and runs the steps; the modal result.
  ModalResult show(const std::function<void(TFormReportOptions&)>& steps) {
    TFormReportOptions form;
    form.setReportData(study->reportData);
    return runModal(form, [&] { steps(form); });
  }

  void press(QDialog& form, const char* button) { child<QPushButton>(form, button).click(); }

  // Snapshot of the study's options: the keys that have built-in defaults, plus the column choice
  // and the rhythm lead, which are added by hand because they are not among the shared keys.
  std::map<std::string, std::string> options() const {
    std::map<std::string, std::string> values;
    for (const auto& [key, value] : reportOptionDefaults) values[key] = study->reportData->getOption(key);
    values["printTwoColumns"] = study->reportData->getOption("printTwoColumns");
    values["rhythmIndex"] = study->reportData->getOption("rhythmIndex");
    return values;
  }

  // Snapshot of the database side, over the shared keys alone. It equals options() once the two
  // extra keys are taken out of that map.
  std::map<std::string, std::string> databaseDefaults() const {
    std::map<std::string, std::string> values;
    for (const char* key : reportOptionKeys) values[key] = db->getDefaultReportOption(key);
    return values;
  }
};

// A study without options shows the built-in defaults; OK writes them and copies the 31
// shared options into the database defaults (not the columns nor the rhythm lead).
TEST_F(ReportOptionsTest, DefaultsShownAndCopiedOnOk) {
  // The marker "x" is no value the dialog would write, so a default that OK failed to copy stays
  // visible in the comparison at the end.
  for (const char* key : reportOptionKeys) db->setDefaultReportOption(key, "x");
  // States are collected while the dialog is open and compared after it closes, in one go; the
  // order of the entries must match the expected list.
  std::vector<std::pair<std::string, bool>> shown;
  EXPECT_EQ(
      show([&](TFormReportOptions& form) {
        for (const char* name :
             {"checkPrintProtocolTable", "checkPrintSTSlopeGraphic", "checkPrintAveragedBeatsGraphic",
              "checkPrintLeadI", "checkPrintLeadV6", "checkPrintFullDisclosure", "checkHideECGMeasurement"})
          shown.emplace_back(name, child<QCheckBox>(form, name).isChecked());
        for (const char* name : {"rbPrintCompleteEventFalse", "rbPrintOneColumn", "rbFullDisclosure5minPage"})
          shown.emplace_back(name, child<QRadioButton>(form, name).isChecked());
        shown.emplace_back("factor 2.5",
                           child<QComboBox>(form, "comboFullDisclosureHeightFactor").currentText() == "2.5");
        // The label names the expected state but the flag holds isEnabled(), so the expected entry
        // is false: the factor is disabled while full disclosure is off.
        shown.emplace_back("details off",
                           child<QComboBox>(form, "comboFullDisclosureHeightFactor").isEnabled());
        shown.emplace_back("CM5 hidden", child<QCheckBox>(form, "checkPrintLeadCM5").isHidden());
        // With CM5 hidden the list ends at index 11; offering CM5 makes index 12 selectable, as
        // the test of stored options shows.
        shown.emplace_back("12 leads",
                           child<QComboBox>(form, "comboFullDisclosurePrintChannelIndex").count() == 12);
        press(form, "btOK");
      }),
      mrOk);
  EXPECT_EQ(shown, (std::vector<std::pair<std::string, bool>>{{"checkPrintProtocolTable", true},
                                                              {"checkPrintSTSlopeGraphic", true},
                                                              {"checkPrintAveragedBeatsGraphic", true},
                                                              {"checkPrintLeadI", true},
                                                              {"checkPrintLeadV6", true},
                                                              {"checkPrintFullDisclosure", false},
                                                              {"checkHideECGMeasurement", false},
                                                              {"rbPrintCompleteEventFalse", true},
                                                              {"rbPrintOneColumn", true},
                                                              {"rbFullDisclosure5minPage", true},
                                                              {"factor 2.5", true},
                                                              {"details off", false},
                                                              {"CM5 hidden", true},
                                                              {"12 leads", true}}));
  // A copy, so the two study-only keys can be erased before the comparison without touching the
  // study.
  auto expected = options();
  // Index 12 is the CM5 lead, written as "false" while its check box is hidden.
  EXPECT_EQ(expected["printLead(12)"], "false");
  EXPECT_EQ(expected["printTwoColumns"], "false");
  EXPECT_EQ(expected["rhythmIndex"], "0");
  expected.erase("printTwoColumns");
  expected.erase("rhythmIndex");
  EXPECT_EQ(databaseDefaults(), expected);

  // Saved: a reopened study reads the same options.
  const int id = study->id;
  db->closeStudy(study);
  study = db->openStudy(id);
  EXPECT_EQ(study->reportData->getOption("printLead(12)"), "false");
}

TEST_F(ReportOptionsTest, CancelWritesNothing) {
  // Marks the defaults so that a copy made in spite of Cancel would replace the "x" checked below.
  for (const char* key : reportOptionKeys) db->setDefaultReportOption(key, "x");
  const auto before = options();
  EXPECT_EQ(show([&](TFormReportOptions& form) {
              child<QCheckBox>(form, "checkPrintProtocolTable").click();
              child<QCheckBox>(form, "checkPrintFullDisclosure").click();
              child<QRadioButton>(form, "rbPrintTwoColumns").click();
              press(form, "btCancel");
            }),
            mrCancel);
  EXPECT_EQ(options(), before);
  EXPECT_EQ(databaseDefaults().at("printProtocolTable"), "x");
}

// With full disclosure on, a height factor that does not begin with a positive number is
// refused before anything is written; one that does is written as typed.
TEST_F(ReportOptionsTest, HeightFactorValidatedFirst) {
  // Zero, a negative number, a text without a number and an empty text: the four ways of not
  // beginning with a positive number.
  for (const char* typed : {"0", "-1", "abc", ""}) {
    const auto before = options();
    QString message;
    bool stayedOpen = false;
    EXPECT_EQ(show([&](TFormReportOptions& form) {
                // Full disclosure starts off, so one click turns it on. This holds in each round
                // because the refused rounds before it stored nothing.
                child<QCheckBox>(form, "checkPrintFullDisclosure").click();
                // An unrelated option is changed too: if the factor were checked after writing had
                // begun, this change would show up in the comparison with before.
                child<QCheckBox>(form, "checkPrintProtocolTable").click();
                child<QComboBox>(form, "comboFullDisclosureHeightFactor").setEditText(typed);
                // Must precede the press, because the message is shown and answered inside it.
                answerNextMessage(QMessageBox::Ok, &message);
                press(form, "btOK");
                // Read before Cancel closes the dialog; afterwards the refusal could not be told
                // from a normal close.
                stayedOpen = form.isVisible();
                press(form, "btCancel");
              }),
              mrCancel)
        << typed;
    EXPECT_TRUE(stayedOpen) << typed;
    EXPECT_EQ(message, "Debe ingresar un número positivo para el factor de amplitud");
    EXPECT_EQ(options(), before) << typed;
  }

  EXPECT_EQ(show([&](TFormReportOptions& form) {
              child<QCheckBox>(form, "checkPrintFullDisclosure").click();
              child<QRadioButton>(form, "rbFullDisclosure10minPage").click();
              child<QComboBox>(form, "comboFullDisclosurePrintChannelIndex").setCurrentIndex(7);
              // Begins with 3.5, which is positive, so it is accepted, and the trailing "x" is
              // stored with it.
              child<QComboBox>(form, "comboFullDisclosureHeightFactor").setEditText("3.5x");
              press(form, "btOK");
            }),
            mrOk);
  EXPECT_EQ(study->reportData->getOption("printFullDisclosure"), "true");
  EXPECT_EQ(study->reportData->getOption("fullDisclosureMinutesPerPage"), "10");
  EXPECT_EQ(study->reportData->getOption("fullDisclosurePrintChannelIndex"), "7");
  EXPECT_EQ(study->reportData->getOption("fullDisclosureHeightFactor"), "3.5x");
}

// With full disclosure off its details keep their values and the factor is not checked.
TEST_F(ReportOptionsTest, FullDisclosureOffKeepsItsDetails) {
  study->reportData->setOption("fullDisclosureMinutesPerPage", "10");
  // A value that would be refused with full disclosure on, so OK succeeding shows that the check
  // is skipped.
  study->reportData->setOption("fullDisclosureHeightFactor", "-4");
  EXPECT_EQ(show([&](TFormReportOptions& form) {
              // Tries to pick 5 minutes; the stored 10 must survive both this click and OK.
              child<QRadioButton>(form, "rbFullDisclosure5minPage").click();
              press(form, "btOK");
            }),
            mrOk);
  EXPECT_EQ(study->reportData->getOption("fullDisclosureMinutesPerPage"), "10");
  EXPECT_EQ(study->reportData->getOption("fullDisclosureHeightFactor"), "-4");
}

// Stored options shown; CM5 offered with "show/CM5"; a resting ECG keeps only the leads,
// rhythm lead, measures and full-disclosure details editable.
TEST_F(ReportOptionsTest, StoredOptionsAndResting) {
  db->setConfigBool("show/CM5", true);
  // Written with a capital, so the test also covers reading "True" as a set option.
  study->reportData->setOption("printTwoColumns", "True");
  study->reportData->setOption("printLead(12)", "true");
  study->reportData->setOption("printLead(3)", "false");
  study->reportData->setOption("rhythmIndex", "11");
  // The thirteenth entry, present because CM5 is offered here; the list without it has indexes 0
  // to 11.
  study->reportData->setOption("fullDisclosurePrintChannelIndex", "12");
  TFormReportOptions form;
  form.setReportData(study->reportData);
  // Called after the report data is set and before the dialog runs; the stored values must still
  // be shown in the controls it disables.
  form.enableOptions(false);
  EXPECT_EQ(
      runModal(form,
               [&] {
                 EXPECT_TRUE(child<QRadioButton>(form, "rbPrintTwoColumns").isChecked());
                 EXPECT_TRUE(child<QCheckBox>(form, "checkPrintLeadCM5").isChecked());
                 EXPECT_FALSE(child<QCheckBox>(form, "checkPrintLeadaVR").isChecked());
                 EXPECT_EQ(child<QComboBox>(form, "comboRhythmIndex").currentIndex(), 11);
                 EXPECT_EQ(child<QComboBox>(form, "comboFullDisclosurePrintChannelIndex").currentIndex(), 12);
                 for (const char* name : {"checkPrintProtocolTable", "rbPrintTwoColumns",
                                          "rbPrintCompleteEventTrue", "checkPrintFullDisclosure"})
                   EXPECT_FALSE(child<QWidget>(form, name).isEnabled()) << name;
                 for (const char* name : {"checkPrintLeadCM5", "comboRhythmIndex", "checkHideECGMeasurement"})
                   EXPECT_TRUE(child<QWidget>(form, name).isEnabled()) << name;
                 // The option is off by default, so one click sets it, proving that a control left
                 // enabled is still saved on OK.
                 child<QCheckBox>(form, "checkHideECGMeasurement").click();
                 press(form, "btOK");
               }),
      mrOk);
  EXPECT_EQ(study->reportData->getOption("HideECGMeasurement"), "true");
  EXPECT_EQ(study->reportData->getOption("printLead(12)"), "true");
  EXPECT_EQ(study->reportData->getOption("rhythmIndex"), "11");
}

// The strip length is written with the workstation's decimal separator.
TEST_F(ReportOptionsTest, StripLengthWithTheWorkstationsSeparator) {
  for (const auto& [locale, seconds] :
       {std::pair{QLocale(QLocale::Spanish, QLocale::Spain), "7,5 seg."},
        std::pair{QLocale(QLocale::English, QLocale::UnitedStates), "7.5 seg."}}) {
    // Set before show() constructs the dialog, so the captions are built under this locale: 7.5
    // reads "7,5" in Spain and "7.5" in the United States.
    QLocale::setDefault(locale);
    show([&](TFormReportOptions& form) {
      for (const char* name : {"rbPrintCompleteEventFalse", "rbPrintCompleteEventTrue"})
        EXPECT_TRUE(child<QRadioButton>(form, name).text().contains(seconds))
            << child<QRadioButton>(form, name).text().toStdString();
      press(form, "btCancel");
    });
  }
  // The default locale belongs to the whole process, so it is put back to C to keep number
  // formatting in later tests independent of this one.
  QLocale::setDefault(QLocale::c());
}

TEST_F(ReportOptionsTest, RefusesToShowWithoutReportData) {
  TFormReportOptions form;
  // The dialog is run without setReportData, and exec() must throw instead of opening with nothing
  // to edit.
  EXPECT_THROW(form.exec(), ErgoError);
}

}  // namespace
