/*
 * Drives the study data dialog through its widgets, looked up by object name, and checks what they
 * show and what the dialog leaves in its public records. A test first sets the mode, records or
 * risk factors on the dialog, then shows it, edits widgets and closes it with btOK, btCancel or
 * reject. In new-study mode the first btOK only turns from the data page to the risk factors and
 * the second one accepts; on a stored study a single btOK accepts. The same dialog object is often
 * shown several times in one test, so leftovers of an earlier showing are under test too. Ages,
 * heart rate zones and the body mass index come from static functions, which are also checked
 * alone.
 */
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <memory>

#include "EscapeAsks.h"
#include "PatientDatabaseFixture.h"
#include "ShortDate.h"
#include "StartupLabels.h"
#include "TErgoStudy.h"
#include "TFormAuxConfig.h"
#include "TFormOpenStudy.h"
#include "TFormStudyData.h"
#include "Translation.h"

namespace {

// Owns one dialog per test on top of the patient database. The dialog is built after the database
// and destroyed before it, and both orders matter.
class StudyDataDialog : public PatientDatabaseFixture {
 protected:
  void SetUp() override {
    // The base goes first: the helpers below use its database together with the dialog.
    PatientDatabaseFixture::SetUp();
    dialog = std::make_unique<TFormStudyData>();
  }

  void TearDown() override {
    // Destroyed here and not left to the member's destructor, which would run only after the
    // base's TearDown.
    dialog.reset();
    PatientDatabaseFixture::TearDown();
  }

  // Finds a child by type and object name. A missing widget is recorded as a failure with its name
  // and null is returned; an ASSERT cannot be used here because the function returns a value.
  template <typename T = QLineEdit>
  T* field(const char* name) {
    T* widget = dialog->findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  // Waits until the window is active, because the tests that read focusWidget or move on with Tab
  // need real keyboard focus. The ASSERT leaves only this helper, not the calling test.
  void show() {
    dialog->show();
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
  }

  // Looks the button up by its base class, so push buttons and tool buttons both work. Qt ignores
  // click() on a disabled button.
  void click(const char* button) { field<QAbstractButton>(button)->click(); }

  // Edit mode on a stored study of patient `patientId`, which opened with that patient of the
  // list when the list holds it.
  void showStored(int patientId, TFormStudyData::Page page = TFormStudyData::Page::Data) {
    // Only a successful lookup replaces studyPatient. For an id that is not in the list, whatever
    // the test put there beforehand stays and is what the dialog gets.
    if (PatientRecord listed; database->findPatient(patientId, listed)) dialog->studyPatient = listed;
    dialog->newStudyMode = false;
    // A fresh record, so that nothing saved by an earlier showing in the same test survives in the
    // fields not set below.
    dialog->studyRecord = StudyRecord();
    dialog->studyRecord.patientId = patientId;
    // Year to second in 14 digits: 11 March 2024, 09:30:00. Tests that change the birth date count
    // the age up to this day.
    dialog->studyRecord.studyDateTime = "20240311093000";
    dialog->studyRecord.patientAge = "63";
    // Stored with a decimal point on purpose: on a comma desktop the field shows "81,5", and that
    // is also what a save returns.
    dialog->studyRecord.patientWeight = "81.5";
    dialog->studyRecord.patientHeight = "1.80";
    dialog->studyRecord.institutionName = "Clínica Norte";
    dialog->setActivePage(page);
    show();
  }

  // A stored study of patient `patientId`, weighing 70.0 kg at 1.75 m.
  StudyRecord storeStudy(int patientId) {
    // The caller needs the id of the returned record to copy from this study. The weight and
    // height give 70 / (1.75 x 1.75) = 22.857, shown as "22,86" by the copy test.
    StudyRecord study;
    study.patientId = patientId;
    study.studyDateTime = study.recordingDateTime = "20230105120000";
    study.ECGSampleFormat = "signed short";
    study.ECGSamplingRate = "250";
    study.ECGChannels = "13";
    study.ECGResolution = "10";
    study.ECGGainMin = "-2.50";
    study.ECGGainMax = "2.50";
    study.patientWeight = "70.0";
    study.patientHeight = "1.75";
    database->closeStudy(database->createStudy(study));
    return study;
  }

  // Clicks "Aceptar" where it raises a message box; the box's text (answered with `answer`).
  QString clickOKForMessage(QMessageBox::StandardButton answer = QMessageBox::Ok) {
    // The answer is armed before the click, since the click returns only once the box is closed.
    // The text is filled in during the click and stays empty when no box appears.
    QString text;
    answerNextMessage(answer, &text);
    click("btOK");
    return text;
  }

  // Kept for the whole test, so consecutive show and reject calls act on the same object.
  std::unique_ptr<TFormStudyData> dialog;
};

// One factor for each stored value: -1 is shown as "?", 0 as "Si" and 1 as "No". Note that 0 means
// yes.
const std::vector<RiskFactorData> risks = {
    {"Tabaquismo", -1, ""}, {"Diabetes", 0, "tipo 2"}, {"Hipertensión", 1, "controlada"}};

// Age is the number of birthdays reached, not a count of days divided by a year's length. Born on
// 31 December 1984, a patient is still 39 in March 2024, although the years differ by 40.
TEST(StudyDataRules, CalendarAge) {
  const QDate study(2024, 3, 11);
  struct Case {
    QDate birth;
    int age;
  } cases[] = {
      {QDate(1984, 3, 11), 40},  // exactly 40 years before
      {QDate(1984, 3, 12), 39},  // a day short
      {QDate(1984, 3, 9), 40},  {QDate(1984, 12, 31), 39},
      {QDate(2024, 3, 11), 0},  {QDate(1980, 2, 29), 44},  // leap-day birthday before the date
  };
  for (const Case& c : cases)
    EXPECT_EQ(TFormStudyData::calendarAge(c.birth, study), c.age) << c.birth.toString().toStdString();
  // 2023 has no 29 February, so someone born on that day in 2000 is still 22 on 28 February and
  // turns 23 on 1 March.
  EXPECT_EQ(TFormStudyData::calendarAge(QDate(2000, 2, 29), QDate(2023, 2, 28)), 22);
  EXPECT_EQ(TFormStudyData::calendarAge(QDate(2000, 2, 29), QDate(2023, 3, 1)), 23);
}

// The maximum is base - age and the submaximum is 85% of it in whole beats, an exact half going
// down. 210 - 40 = 170 gives 144.5, so 144; 220 - 30 = 190 gives 161.5, so 161. Ordinary rounding
// would give 145 and 162. 180 gives exactly 153.
TEST(StudyDataRules, TrainingZoneInWholeBeatsHalvesDown) {
  struct Case {
    int base, age, maximum, submaximum;
  } cases[] = {{220, 40, 180, 153}, {210, 40, 170, 144}, {220, 30, 190, 161},
               {220, 0, 220, 187},  {210, 0, 210, 178},  {210, 50, 160, 136}};
  for (const Case& c : cases) {
    const auto [maximum, submaximum] = TFormStudyData::trainingZone(c.base, c.age);
    EXPECT_EQ(maximum, c.maximum);
    EXPECT_EQ(submaximum, c.submaximum) << c.base << " - " << c.age;
  }
}

// The index is weight / height squared with two decimals: 81.5 / (1.8 x 1.8) = 25.154 gives
// "25,15". Either separator is read, while the result is written with that of the current locale.
// An empty or zero operand gives an empty text, and so does 175, which would otherwise come out as
// about 0.002.
TEST_F(StudyDataDialog, BodyMassIndexWithEitherDecimalSeparator) {
  struct Case {
    QLocale locale;
    const char* weight;
    const char* height;
    const char* index;
  } cases[] = {
      {QLocale(QLocale::Spanish, QLocale::Spain), "70", "1,75", "22,86"},
      {QLocale(QLocale::English, QLocale::UnitedStates), "70", "1.75", "22.86"},
      // Stored as typed on a desktop of the other separator.
      {QLocale(QLocale::English, QLocale::UnitedStates), "72,5", "1,75", "23.67"},
      {QLocale(QLocale::Spanish, QLocale::Spain), "81,5", "1,8", "25,15"},
      {QLocale(QLocale::Spanish, QLocale::Spain), "70", "0", ""},
      {QLocale(QLocale::Spanish, QLocale::Spain), "70", "175", ""},  // not metres
      {QLocale(QLocale::Spanish, QLocale::Spain), "70", "", ""},
      {QLocale(QLocale::Spanish, QLocale::Spain), "", "1,75", ""},
  };
  for (const Case& c : cases) {
    // The default locale is global to the process and decides the separator of the result, so it
    // is set before each call.
    QLocale::setDefault(c.locale);
    EXPECT_EQ(TFormStudyData::bodyMassIndexText(c.weight, c.height), c.index) << c.weight << " " << c.height;
  }
}

// A typed point or comma becomes the locale's own separator; letters, a second separator and a
// minus sign are dropped. In Spanish "1.7a5.-" therefore ends as "1,75".
TEST_F(StudyDataDialog, WeightAndHeightKeysAndIndexInTheWorkstationsFormat) {
  for (const auto& [locale, typed, shown, index] :
       {std::tuple{QLocale(QLocale::Spanish, QLocale::Spain), "1.7a5.-", "1,75", "22,86"},
        std::tuple{QLocale(QLocale::English, QLocale::UnitedStates), "1,7a5,-", "1.75", "22.86"}}) {
    QLocale::setDefault(locale);
    // New-study mode empties the fields on showing, so the second locale does not start from the
    // first one's text.
    dialog->newStudyMode = true;
    show();
    QTest::keyClicks(field("edPatientWeight"), "70");
    // The height needs the focus before Tab is pressed, because it is losing the focus that
    // triggers the index.
    field("edPatientHeight")->setFocus();
    QTest::keyClicks(field("edPatientHeight"), typed);
    EXPECT_EQ(field("edPatientHeight")->text(), shown);
    QTest::keyClick(field("edPatientHeight"), Qt::Key_Tab);  // leaving the height computes the index
    EXPECT_EQ(field("edIMC")->text(), index);
    dialog->reject();
  }
}

// Follows one new study from the empty form to the returned records, including a step back from
// the risk page, after which the typed data must still be there.
TEST_F(StudyDataDialog, NewStudyWizardWalksBothPagesAndReturnsTheRecords) {
  dialog->setRiskFactors(risks);
  dialog->newStudyMode = true;
  field("edSurname")->setText("previous");  // a new study starts empty
  show();
  EXPECT_TRUE(field("edSurname")->text().isEmpty());
  EXPECT_EQ(field<QPushButton>("btOK")->text(), "&Siguiente");
  EXPECT_TRUE(field<QPushButton>("btPrev")->isVisible());
  // On the first page the back button is shown but disabled, as there is nothing to go back to.
  EXPECT_FALSE(field<QPushButton>("btPrev")->isEnabled());
  // An untouched birth date stands at today. That is how a date nobody entered is recognised
  // later.
  EXPECT_EQ(field<QDateEdit>("dtBirthDate")->date(), QDate::currentDate());

  field("edSurname")->setText("Núñez");
  field("edName")->setText("Inés");
  // The sex is chosen before the birth date, as it sets the base of the zone: 210 for a woman, so
  // age 40 gives 170 and 144.
  field<QComboBox>("cbGender")->setCurrentIndex(1);  // "Femenino"
  field<QDateEdit>("dtBirthDate")->setDate(QDate::currentDate().addYears(-40));
  EXPECT_EQ(field("edPatientAge")->text(), "40");
  EXPECT_EQ(field("edPatientTrainingZoneMax")->text(), "170");
  EXPECT_EQ(field("edPatientTrainingZoneSubMax")->text(), "144");
  // Born one day later, the patient has the 40th birthday only tomorrow, so the age drops to 39.
  field<QDateEdit>("dtBirthDate")->setDate(QDate::currentDate().addYears(-40).addDays(1));
  EXPECT_EQ(field("edPatientAge")->text(), "39");
  // Set back to 40 years, because the records checked at the end expect that age and its zone.
  field<QDateEdit>("dtBirthDate")->setDate(QDate::currentDate().addYears(-40));
  field<QComboBox>("cbDoctorName")->setEditText("Dra. Peña");
  field<QPlainTextEdit>("memoIndication")->setPlainText("Dolor precordial");

  // The first OK only turns the page; nothing is accepted yet.
  click("btOK");
  EXPECT_EQ(dialog->activePage(), TFormStudyData::Page::Risks);
  EXPECT_EQ(field<QPushButton>("btOK")->text(), "&Aceptar");
  EXPECT_TRUE(field<QPushButton>("btPrev")->isEnabled());
  click("btPrev");
  EXPECT_EQ(dialog->activePage(), TFormStudyData::Page::Data);
  EXPECT_EQ(field<QPushButton>("btOK")->text(), "&Siguiente");
  click("btOK");

  // Risk factors: the rows show "?", "Si", "No"; choosing "No" on the first row stores 1.
  auto* list = field<QTableWidget>("lvRisks");
  // An ASSERT, because item() returns null for a missing row and the next lines would dereference
  // it.
  ASSERT_EQ(list->rowCount(), 3);
  EXPECT_EQ(list->item(0, 1)->text(), "?");
  EXPECT_EQ(list->item(1, 1)->text(), "Si");
  EXPECT_EQ(list->item(2, 1)->text(), "No");
  // Selecting a row loads it into the value box and the comment editor below the list.
  list->selectRow(0);
  auto* value = field<QComboBox>("cbRisks");
  value->setFocus();
  // Index 2 is "No", stored as 1: the stored value is one less than the box index.
  value->setCurrentIndex(2);
  auto* comment = field("edComment");
  comment->setFocus();  // leaving the value box stores its choice
  comment->insert("10 al día");
  // In a QDialog, Return normally presses the default button. The editor has to consume it, hence
  // the check that the dialog is still visible.
  QTest::keyClick(comment, Qt::Key_Return);  // back to the list, the text committed
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(list->item(0, 1)->text(), "No");
  EXPECT_EQ(list->item(0, 2)->text(), "10 al día");
  // Escape in the comment editor restores the row's text and keeps the dialog open.
  list->selectRow(1);
  comment->setFocus();
  // Added to the "tipo 2" already in the editor, so a failed restore would show "tipo 2 grave".
  comment->insert(" grave");
  QTest::keyClick(comment, Qt::Key_Escape);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(list->item(1, 2)->text(), "tipo 2");
  EXPECT_EQ(comment->text(), "tipo 2");

  // On the risk page OK accepts and closes, and the records are filled from the widgets.
  click("btOK");
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  std::vector<RiskFactorData> table;
  dialog->getRiskFactors(table);
  EXPECT_EQ(table[0], (RiskFactorData{"Tabaquismo", 1, "10 al día"}));
  // The row edited and then escaped from must come back exactly as given, as must the row never
  // selected.
  EXPECT_EQ(table[1], risks[1]);
  EXPECT_EQ(table[2], risks[2]);
  EXPECT_EQ(dialog->patientRecord.surname.str(), "Núñez");
  EXPECT_EQ(dialog->patientRecord.name.str(), "Inés");
  EXPECT_EQ(dialog->patientRecord.gender.str(), "Femenino");
  // Birth dates are kept as text in the workstation's short format, so the expected value goes
  // through the same conversion.
  EXPECT_EQ(dialog->patientRecord.birthDate.str(),
            shortdate::dateText(QDate::currentDate().addYears(-40)).toStdString());
  EXPECT_EQ(dialog->studyRecord.patientAge.str(), "40");
  EXPECT_EQ(dialog->studyRecord.patientTrainingZoneMax.str(), "170");
  EXPECT_EQ(dialog->studyRecord.patientTrainingZoneSubMax.str(), "144");
  EXPECT_EQ(dialog->studyRecord.doctorName.str(), "Dra. Peña");
  EXPECT_EQ(dialog->studyRecord.indication.str(), "Dolor precordial");
  // Only the length and the day are compared, because the time of day is that of the run.
  EXPECT_EQ(dialog->studyRecord.studyDateTime.str().size(), 14u);
  EXPECT_EQ(dialog->studyRecord.studyDateTime.str().substr(0, 8),
            QDate::currentDate().toString("yyyyMMdd").toStdString());
}

// Birth dates are shown and typed with the year in four digits.
TEST_F(StudyDataDialog, BirthDateTypedWithAFourDigitYear) {
  show();
  auto* birth = field<QDateEdit>("dtBirthDate");
  // Shown without leading zeros, while the text typed below has "03" for the month; both forms
  // must work.
  EXPECT_EQ(birth->text(), QDate::currentDate().toString("d/M/yyyy"));
  birth->setFocus(Qt::TabFocusReason);  // tabbed into: the day is selected
  QTest::keyClicks(birth, "15/03/1962");
  EXPECT_EQ(birth->date(), QDate(1962, 3, 15));
  // The expected age is calculated, since it grows with the date of the run.
  EXPECT_EQ(field("edPatientAge")->text(),
            QString::number(TFormStudyData::calendarAge(QDate(1962, 3, 15), QDate::currentDate())));
}

// The built-in risk factors read whole in the workstation's language; a name of the user's stays.
TEST_F(StudyDataDialog, RiskFactorNamesInTheWorkstationsLanguage) {
  const struct {
    const char* language;
    const char* hypertension;
    const char* infarction;
  } cases[] = {
      {"en", "Hypertension", "Acute myocardial infarction"},
      {"it", "Ipertensione", "Infarto miocardico acuto"},
      {"pt", "Hipertensão", "Infarto agudo do miocárdio"},
  };
  // The folder is a process-wide setting, so it is cleared again after the loop.
  i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // Lasts for one pass of the loop; the previous language is back before the table is read at
    // the end.
    const i18n::LanguageSwitch language(c.language, "default");
    // Set again in each pass, so that the rows are built while that language is active.
    dialog->setRiskFactors(
        {{"Hipertensión", 0, ""}, {"Infarto Agudo de Miocardio", -1, ""}, {"Apnea", 1, ""}, {"CRM", -1, ""}});
    const auto* list = field<QTableWidget>("lvRisks");
    EXPECT_EQ(list->item(0, 0)->text(), QString::fromUtf8(c.hypertension));
    EXPECT_EQ(list->item(1, 0)->text(), QString::fromUtf8(c.infarction));
    EXPECT_EQ(list->item(2, 0)->text(), "Apnea");
    // A name wider than its cell would be drawn cut off with dots. The 8 pixels leave room for the
    // cell's margins.
    for (int row = 0; row < list->rowCount(); ++row)
      EXPECT_LT(list->fontMetrics().horizontalAdvance(list->item(row, 0)->text()), list->columnWidth(0) - 8)
          << list->item(row, 0)->text().toStdString();
  }
  i18n::setLocaleFolder({});
  // Translation is for display only: what the dialog returns keeps the original name, so the
  // stored table does not change with the language.
  std::vector<RiskFactorData> table;
  dialog->getRiskFactors(table);
  EXPECT_EQ(table[0].name, "Hipertensión");  // stored as written
}

// Today as a birth date is taken as not entered. The final OK asks about it: "No" goes back to the
// data page, "Yes" accepts with an empty age.
TEST_F(StudyDataDialog, BirthDateLeftAtTodayAsksAndNoReturnsToTheData) {
  dialog->setRiskFactors(risks);
  dialog->newStudyMode = true;
  show();
  // Without a surname the missing-name message would come first and the question would never be
  // reached.
  QTest::keyClicks(field("edSurname"), "Ruiz");
  click("btOK");
  const QString question = clickOKForMessage(QMessageBox::No);
  EXPECT_TRUE(question.startsWith("Fecha de nacimiento no acorde")) << question.toStdString();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->activePage(), TFormStudyData::Page::Data);
  // After "No" the wizard is on the data page again, so it takes one OK for the page and another
  // to raise the question.
  click("btOK");
  clickOKForMessage(QMessageBox::Yes);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // Empty and not "0", although born today would calculate as 0 years; a zero would predict 220 -
  // 0 = 220 beats.
  EXPECT_EQ(dialog->studyRecord.patientAge.str(), "");
  EXPECT_EQ(dialog->studyRecord.patientTrainingZoneMax.str(), "");  // nothing predicted
  EXPECT_EQ(dialog->studyRecord.patientTrainingZoneSubMax.str(), "");
}

// Heights are metres: out of 0,30-2,50 the last check refuses the height and shows it on the
// data page, whichever page the dialog opened on; either separator and an empty height pass.
TEST_F(StudyDataDialog, HeightOutOfMetresIsRefused) {
  const int id = addPatient("Álvarez", "Ana").id;
  for (const auto page : {TFormStudyData::Page::Data, TFormStudyData::Page::Risks}) {
    showStored(id, page);
    field("edPatientHeight")->setText("175");
    // setText does not emit editingFinished, so the end of the editing is signalled by hand to
    // make the label appear.
    emit field("edPatientHeight")->editingFinished();
    // isHidden looks at the label's own state. isVisible would be false whenever the other page is
    // in front, as in the second pass.
    EXPECT_FALSE(field<QLabel>("lbHeightOutOfRange")->isHidden()) << "told where it is typed";
    EXPECT_EQ(field<QLabel>("lbHeightOutOfRange")->text(),
              "La altura se ingresa en metros, entre 0,30 y 2,50 (por ejemplo 1,75).");
    EXPECT_EQ(clickOKForMessage(), "La altura se ingresa en metros, entre 0,30 y 2,50 (por ejemplo 1,75).");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->activePage(), TFormStudyData::Page::Data);
    // The refusal also moves the focus to the field to be corrected.
    EXPECT_EQ(dialog->focusWidget(), field("edPatientHeight"));
    dialog->reject();
  }
  for (const char* height : {"1,75", "1.75", ""}) {
    // Opened on the risk page, so the height must pass the check without its page ever being in
    // front.
    showStored(id, TFormStudyData::Page::Risks);
    field("edPatientHeight")->setText(height);
    emit field("edPatientHeight")->editingFinished();
    EXPECT_TRUE(field<QLabel>("lbHeightOutOfRange")->isHidden()) << height;
    click("btOK");
    EXPECT_FALSE(dialog->isVisible()) << height;
    // The text is kept as it was set: "1.75" stays with its point.
    EXPECT_EQ(dialog->studyRecord.patientHeight.str(), height);
  }
}

// The sex is stored as the box words it. Stored in another language, or by the patient list
// as "F" or "M", it selects its item, and a woman's zone is 210 - age; other text stays.
TEST_F(StudyDataDialog, SexReadBackInEveryLanguage) {
  i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
  {
    // Limited to this block, so that Italian is gone before English is switched on.
    const i18n::LanguageSwitch italian("it", "default");
    dialog->newStudyMode = true;
    show();
    field("edSurname")->setText("Rossi");
    field<QComboBox>("cbGender")->setCurrentIndex(1);
    field<QDateEdit>("dtBirthDate")->setDate(QDate::currentDate().addYears(-40));
    click("btOK");
    click("btOK");
    EXPECT_EQ(dialog->patientRecord.gender.str(), "Femmina");
  }
  // A copy, because the showings below overwrite the dialog's own record. Adding it to the
  // database gives the id used in the first case.
  PatientRecord rossi = dialog->patientRecord;
  database->addPatient(rossi);

  const i18n::LanguageSwitch english("en", "default");
  // With the stored age 63 a woman gets 210 - 63 = 147 and a man 220 - 63 = 157. "mujer" matches
  // no item, so it is shown as it stands and gets the base of 220.
  const struct {
    int patientId;
    const char* shown;
    const char* maximum;  // the stored age 63
  } cases[] = {
      {rossi.id, "Female", "147"},
      {addPatient("Bravo", "Eva", "", "F").id, "Female", "147"},
      {addPatient("Bravo", "Luis", "", "M").id, "Male", "157"},
      {addPatient("Costa", "Rita", "", "Feminino").id, "Female", "147"},
      {addPatient("Díaz", "Rosa", "", "mujer").id, "mujer", "157"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    showStored(c.patientId);
    EXPECT_EQ(field<QComboBox>("cbGender")->currentText(), c.shown);
    EXPECT_EQ(field("edPatientTrainingZoneMax")->text(), c.maximum);
    click("btOK");
    // A save rewrites a recognised sex in the current language, so "F" comes back as "Female",
    // while text that was not recognised is returned unchanged.
    EXPECT_EQ(dialog->patientRecord.gender.str(), c.shown);
    EXPECT_EQ(dialog->studyRecord.patientTrainingZoneMax.str(), c.maximum);
  }
  i18n::setLocaleFolder({});
}

// The edit hides the back button on the shared dialog object; the next new study has to undo that,
// the OK caption and the previous patient's name.
TEST_F(StudyDataDialog, NewStudyAfterAnEditShowsTheBackButtonAgain) {
  showStored(addPatient("Álvarez", "Ana").id);
  EXPECT_FALSE(field<QPushButton>("btPrev")->isVisible());
  dialog->reject();
  dialog->newStudyMode = true;
  show();
  EXPECT_TRUE(field<QPushButton>("btPrev")->isVisible());
  EXPECT_EQ(field("edSurname")->text(), "");
  EXPECT_EQ(field<QPushButton>("btOK")->text(), "&Siguiente");
}

// A new study without surname and name is refused on its data page, before the risk factors.
TEST_F(StudyDataDialog, NewStudyWithoutANameStaysOnTheDataPage) {
  dialog->newStudyMode = true;
  show();
  // Blanks alone count as an empty surname.
  field("edSurname")->setText("  ");
  EXPECT_EQ(clickOKForMessage(), "Debe ingresar los datos del paciente");
  EXPECT_EQ(dialog->activePage(), TFormStudyData::Page::Data);
  EXPECT_EQ(dialog->focusWidget(), field("edSurname"));
  field("edSurname")->setText("Núñez");
  click("btOK");
  EXPECT_EQ(dialog->activePage(), TFormStudyData::Page::Risks);
  dialog->reject();
}

// Escape with something typed asks before the typing is dropped; "No" keeps the dialog and
// the text. Without typing, Escape closes at once.
TEST_F(StudyDataDialog, EscapeWithTypedDataAsks) {
  dialog->newStudyMode = true;
  // The shared check shows, types and reads back by itself, so these steps are passed as
  // callbacks, in that order.
  expectEscapeAsksBeforeDroppingTyping(
      *dialog, {[this] { show(); }, [this] { QTest::keyClicks(field("edSurname"), "Garcia"); },
                [this] { return field("edSurname")->text(); }});
}

TEST_F(StudyDataDialog, EmptyNameIsRefusedAndTheDialogStaysOpen) {
  // In the list under a hospital number only, with both names empty.
  const PatientRecord ana = addPatient("", "", "HC-1");
  showStored(ana.id, TFormStudyData::Page::Risks);
  EXPECT_EQ(field<QPushButton>("btOK")->text(), "&Aceptar");
  EXPECT_FALSE(field<QPushButton>("btPrev")->isVisible());
  // Opened on the risk page, the dialog refuses the save and turns to the page where the name can
  // be typed.
  EXPECT_EQ(clickOKForMessage(), "Debe ingresar los datos del paciente");
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->activePage(), TFormStudyData::Page::Data);
  // One of the two is enough.
  QTest::keyClicks(field("edName"), "Ana");
  click("btOK");
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->patientRecord.name.str(), "Ana");
}

TEST_F(StudyDataDialog, EditModeShowsTheStoredStudyAndItsPatient) {
  PatientRecord ana = addPatient("Álvarez", "Ana", "HC-1", "Femenino");
  ana.birthDate = shortdate::dateText(QDate(1961, 4, 2)).toStdString();
  // Written before the showing, because showStored reads the patient from the database.
  database->updatePatient(ana);
  showStored(ana.id);
  EXPECT_EQ(field("edSurname")->text(), "Álvarez");
  EXPECT_EQ(field("edHospitalID")->text(), "HC-1");
  EXPECT_EQ(field<QComboBox>("cbGender")->currentIndex(), 1);
  // Born on 2 April 1961, the patient is 62 on 11 March 2024, so the 63 expected next cannot come
  // from a calculation.
  EXPECT_EQ(field<QDateEdit>("dtBirthDate")->date(), QDate(1961, 4, 2));
  EXPECT_EQ(field("edPatientAge")->text(), "63");  // the stored age, not recomputed
  EXPECT_EQ(field("edPatientWeight")->text(), "81,5");
  EXPECT_EQ(field("edIMC")->text(), "25,15");
  // Predicted from the stored age: 210 - 63 = 147.
  EXPECT_EQ(field("edPatientTrainingZoneMax")->text(), "147");
  EXPECT_EQ(field<QComboBox>("cbInstitutionName")->currentText(), "Clínica Norte");
  EXPECT_EQ(field<QLabel>("lbStudyDateTime")->text(),
            shortdate::dateTimeText(QDateTime(QDate(2024, 3, 11), QTime(9, 30))));
  EXPECT_EQ(field<QPushButton>("btOK")->text(), "&Aceptar");
  // A changed birth date recomputes the age against the study's start.
  field<QDateEdit>("dtBirthDate")->setDate(QDate(1984, 3, 11));
  // Exactly 40 years up to 11 March 2024; counted up to the day of the run it would be more.
  EXPECT_EQ(field("edPatientAge")->text(), "40");
  click("btOK");
  EXPECT_EQ(dialog->studyRecord.studyDateTime.str(), "20240311093000");
  // Stored as "81.5" and returned as shown, even though the field was not touched.
  EXPECT_EQ(dialog->studyRecord.patientWeight.str(), "81,5");
  EXPECT_EQ(dialog->patientRecord.id, ana.id);
}

TEST_F(StudyDataDialog, PatientMissingFromTheListShowsTheStudysOwnPatientUnderItsId) {
  const PatientRecord ana = addPatient("Álvarez", "Ana", "HC-1");
  addPatient("Bravo", "Luis", "HC-2");  // the last of the list: what a plain lookup leaves behind
  // A first showing fills the fields with Ana, so that anything left over would be seen in the
  // next one.
  showStored(ana.id);
  dialog->reject();

  // Only these two texts are given. The hospital number must therefore be empty, neither Ana's
  // HC-1 nor Luis's HC-2.
  dialog->studyPatient.surname = "Ibáñez";
  dialog->studyPatient.name = "Sara";
  showStored(99);
  EXPECT_EQ(field("edSurname")->text(), "Ibáñez");
  EXPECT_EQ(field("edName")->text(), "Sara");
  EXPECT_EQ(field("edHospitalID")->text(), "");
  click("btOK");
  // The unlisted id is kept, so a save cannot land on another patient of the list.
  EXPECT_EQ(dialog->patientRecord.id, 99);
  EXPECT_EQ(dialog->patientRecord.surname.str(), "Ibáñez");
  EXPECT_EQ(dialog->patientRecord.hospitalID.str(), "");

  // Without the study's texts (none given for this showing) the fields start empty.
  showStored(98);
  EXPECT_EQ(field("edSurname")->text(), "");
  EXPECT_EQ(field("edName")->text(), "");
  dialog->reject();
}

// A patient field takes no more characters than a save keeps in the patient record, so
// nothing typed is cut later; the study's fields hold their stored widths.
TEST_F(StudyDataDialog, EveryFieldHoldsWhatASaveKeepsAndRecordsComeBackCut) {
  const struct {
    const char* edit;
    int length;
  } lengths[] = {{"edSurname", 39},      {"edName", 39},           {"edPersonID", 19},
                 {"edHospitalID", 19},   {"edSocialSecurity", 29}, {"edPhoneNumber", 29},
                 {"edAddress", 39},      {"edState", 39},          {"edCity", 39},
                 {"edPatientWeight", 9}, {"edPatientHeight", 9},   {"edPatientAge", 9}};
  for (const auto& l : lengths) EXPECT_EQ(field(l.edit)->maxLength(), l.length) << l.edit;
  EXPECT_EQ(field<QComboBox>("cbGender")->lineEdit()->maxLength(), 9);

  const PatientRecord ana = addPatient("Álvarez", "Ana");
  showStored(ana.id);
  // Selected first, so that the typing replaces the old surname instead of running into the length
  // limit behind it.
  field("edSurname")->selectAll();
  QTest::keyClicks(field("edSurname"), QString(44, 's'));
  EXPECT_EQ(field("edSurname")->text(), QString(39, 's'));
  // QLineEdit cuts text set by code to its maximum length as well, so the 20th digit is lost
  // already here.
  field("edPersonID")->setText("12345678901234567890");
  QTest::keyClicks(field("edSocialSecurity"), QString(60, 'S'));
  field<QComboBox>("cbGender")->lineEdit()->selectAll();
  // Ten letters against a limit of nine: "Indefinid" is what remains.
  QTest::keyClicks(field<QComboBox>("cbGender")->lineEdit(), "Indefinido");
  // A plain text edit has no maximum length, so it takes all 150 characters and they are cut to 99
  // on the way into the record.
  field<QPlainTextEdit>("memoComments")->setPlainText(QString(150, 'c'));
  field<QComboBox>("cbDoctorName")->setEditText(QString(70, 'd'));
  click("btOK");
  EXPECT_EQ(dialog->patientRecord.surname.str(), std::string(39, 's'));
  EXPECT_EQ(dialog->patientRecord.personID.str(), "1234567890123456789");
  EXPECT_EQ(dialog->patientRecord.socialSecurity.str(), std::string(29, 'S'));
  EXPECT_EQ(dialog->patientRecord.gender.str(), "Indefinid");
  EXPECT_EQ(dialog->studyRecord.comments.str(), std::string(99, 'c'));
  EXPECT_EQ(dialog->studyRecord.doctorName.str(), std::string(49, 'd'));
}

TEST_F(StudyDataDialog, CancelWritesNothing) {
  const PatientRecord ana = addPatient("Álvarez", "Ana");
  showStored(ana.id);
  // Taken after the showing and before any edit, so the comparison catches a change in any part of
  // the two records.
  const StudyRecord study = dialog->studyRecord;
  const PatientRecord patient = dialog->patientRecord;
  field("edSurname")->setText("Otro");
  field("edPatientWeight")->setText("99");
  click("btCancel");
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->studyRecord, study);
  EXPECT_EQ(dialog->patientRecord, patient);
}

TEST_F(StudyDataDialog, CopiesThePatientOfAnEarlierStudy) {
  useStartupLabels();
  PatientRecord ana = addPatient("Álvarez", "Ana", "HC-1", "Femenino");
  ana.birthDate = shortdate::dateText(QDate(1961, 4, 2)).toStdString();
  ana.city = "Rosario";
  database->updatePatient(ana);
  const StudyRecord earlier = storeStudy(ana.id);

  dialog->newStudyMode = true;
  show();
  // One study is stored, so the next id belongs to none.
  EXPECT_FALSE(dialog->copyStudyPatient(earlier.id + 1));  // no such study: nothing copied
  EXPECT_EQ(field("edSurname")->text(), "");
  // The copy button picks the study in the open-study browser.
  FormOpenStudy = new TFormOpenStudy;
  // Registered before the click, which does not return while the browser is open.
  onNextModal<TFormOpenStudy>([](TFormOpenStudy& browser) {
    auto* view = browser.findChild<QAbstractItemView*>("listStudies");
    view->setCurrentIndex(view->model()->index(0, 0));
    view->selectionModel()->select(view->model()->index(0, 0),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    browser.ActionOKExecute();
    // If the choice did not close the browser, this does. Otherwise the modal loop would never
    // end, and the checks on the fields report the failure instead.
    if (browser.isVisible()) browser.reject();
  });
  click("SpeedButton3");
  delete FormOpenStudy;
  FormOpenStudy = nullptr;
  EXPECT_EQ(field("edSurname")->text(), "Álvarez");
  EXPECT_EQ(field("edName")->text(), "Ana");
  EXPECT_EQ(field<QDateEdit>("dtBirthDate")->date(), QDate(1961, 4, 2));
  // For a new study the age runs up to today, not to the day of the study copied from.
  EXPECT_EQ(field("edPatientAge")->text(),
            QString::number(TFormStudyData::calendarAge(QDate(1961, 4, 2), QDate::currentDate())));
  EXPECT_EQ(field<QComboBox>("cbGender")->currentIndex(), 1);
  EXPECT_EQ(field("edPatientWeight")->text(), "70,0");
  EXPECT_EQ(field("edIMC")->text(), "22,86");
  EXPECT_EQ(field("edHospitalID")->text(), "HC-1");
  EXPECT_EQ(field("edCity")->text(), "Rosario");
  dialog->reject();
}

// A birth date stored under another desktop's date format is kept as stored until a date is
// picked: shown as unread, the stored age kept, and no 1900 age after a copy; a new study left
// without an age asks before it starts, and predicts no heart rate.
TEST_F(StudyDataDialog, BirthDateThatDoesNotReadIsKeptUntilADateIsPicked) {
  useStartupLabels();
  PatientRecord ana = addPatient("Álvarez", "Ana");
  ana.birthDate = "2/7/1961";
  ana.city = "Rosario";
  database->updatePatient(ana);
  const StudyRecord earlier = storeStudy(ana.id);
  // From here on the short date format is that of the C locale, which "2/7/1961" does not match.
  QLocale::setDefault(QLocale::c());
  auto* unread = field<QLabel>("lbBirthDateUnread");

  showStored(ana.id);
  EXPECT_TRUE(unread->isVisible());
  EXPECT_TRUE(unread->text().contains("2/7/1961"));
  EXPECT_EQ(field("edPatientAge")->text(), "63");
  click("btOK");
  // OK without picking a date writes the original text back, not the date the editor happens to
  // show.
  EXPECT_EQ(dialog->patientRecord.birthDate.str(), "2/7/1961");

  showStored(ana.id);
  // Picking a date replaces the unread text: the label goes away and the save uses the current
  // format.
  field<QDateEdit>("dtBirthDate")->setDate(QDate(1961, 7, 2));
  EXPECT_FALSE(unread->isVisible());
  click("btOK");
  EXPECT_EQ(dialog->patientRecord.birthDate.str(), shortdate::dateText(QDate(1961, 7, 2)).toStdString());

  dialog->newStudyMode = true;
  show();
  field("edPatientAge")->setText("40");  // left by an earlier copy
  // Called directly, without the browser, on the study stored above.
  EXPECT_TRUE(dialog->copyStudyPatient(earlier.id));
  EXPECT_EQ(field("edCity")->text(), "Rosario");  // the copy goes on past the date
  EXPECT_TRUE(unread->isVisible());
  EXPECT_EQ(field("edPatientAge")->text(), "");
  EXPECT_EQ(field("edPatientTrainingZoneMax")->text(), "");  // no age, nothing predicted
  click("btOK");
  // Without an age the test does not start unasked.
  const QString question = clickOKForMessage(QMessageBox::No);
  EXPECT_TRUE(question.startsWith("Fecha de nacimiento no acorde")) << question.toStdString();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->activePage(), TFormStudyData::Page::Data);
  click("btOK");
  clickOKForMessage(QMessageBox::Yes);
  EXPECT_EQ(dialog->result(), QDialog::Accepted);
  // Even accepted with "Yes", the copied birth date keeps its original text.
  EXPECT_EQ(dialog->patientRecord.birthDate.str(), "2/7/1961");
  EXPECT_EQ(dialog->studyRecord.patientTrainingZoneMax.str(), "");
  EXPECT_EQ(dialog->studyRecord.patientTrainingZoneSubMax.str(), "");
}

TEST_F(StudyDataDialog, ReferenceListButtonsEditTheTablesAndFillTheFields) {
  // Filled before the showing, because that is when the boxes take their items; the count of 2
  // below depends on it.
  database->planTable = {"OSDE", "PAMI"};
  database->treatmentTable = {"Dolor precordial", "Control"};
  showStored(addPatient("Álvarez", "Ana").id);
  EXPECT_EQ(field<QComboBox>("cbInstitutionName")->count(), 2);

  // Browsing the editor leaves the field's text.
  onNextModal<TFormAuxConfig>(
      [](TFormAuxConfig& editor) { editor.findChild<QPushButton*>("btOK")->click(); });
  click("sbPlan");
  EXPECT_EQ(field<QComboBox>("cbInstitutionName")->currentText(), "Clínica Norte");

  // A plan added in the editor: saved, offered by the field and chosen in it, also when
  // "Aceptar" takes it without the tick.
  onNextModal<TFormAuxConfig>([](TFormAuxConfig& editor) {
    editor.findChild<QPushButton*>("btAdd")->click();
    editor.findChild<QLineEdit*>("edAuxItem")->setText("IOMA");
    editor.findChild<QToolButton*>("sbCheck")->click();
    editor.findChild<QPushButton*>("btOK")->click();
  });
  click("sbPlan");
  EXPECT_EQ(database->planTable, (std::vector<std::string>{"OSDE", "PAMI", "IOMA"}));
  EXPECT_EQ(field<QComboBox>("cbInstitutionName")->count(), 3);
  EXPECT_EQ(field<QComboBox>("cbInstitutionName")->currentText(), "IOMA");
  onNextModal<TFormAuxConfig>([](TFormAuxConfig& editor) {
    editor.findChild<QPushButton*>("btAdd")->click();
    editor.findChild<QLineEdit*>("edAuxItem")->setText("Dra. López");
    editor.findChild<QPushButton*>("btOK")->click();
  });
  click("SpeedButton1");
  EXPECT_EQ(database->doctorsTable.back(), "Dra. López");
  EXPECT_EQ(field<QComboBox>("cbDoctorName")->currentText(), "Dra. López");
  // A second database object on the same files, to prove that the new plan reached the disk and
  // not just the table in memory.
  TVclErgoDatabase reread(temp / "data", temp / "DB.ini");
  EXPECT_EQ(reread.planTable, database->planTable);

  // The selected indication becomes a new line of its memo.
  field<QPlainTextEdit>("memoIndication")->setPlainText("Disnea");
  onNextModal<TFormAuxConfig>([](TFormAuxConfig& editor) {
    // Row 1 is the second treatment, "Control". The memo appends it, unlike the plan field, whose
    // text is replaced.
    editor.findChild<QListWidget*>("lbAuxTable")->setCurrentRow(1);
    editor.findChild<QPushButton*>("btOK")->click();
  });
  click("SpeedButton4");
  EXPECT_EQ(field<QPlainTextEdit>("memoIndication")->toPlainText(), "Disnea\nControl");

  // Cancel leaves the table and the memo.
  onNextModal<TFormAuxConfig>(
      [](TFormAuxConfig& editor) { editor.findChild<QPushButton*>("btCancel")->click(); });
  click("SpeedButton4");
  EXPECT_EQ(field<QPlainTextEdit>("memoIndication")->toPlainText(), "Disnea\nControl");
  dialog->reject();
}

TEST_F(StudyDataDialog, RecordPickersSetTheStudyStart) {
  showStored(addPatient("Álvarez", "Ana").id);
  click("SBRecordEdit");
  EXPECT_FALSE(field<QLabel>("lbStudyDateTime")->isVisible());
  EXPECT_TRUE(field<QDateEdit>("DTPRecordDate")->isVisible());
  // Only the time is changed; the day stays at 11 March 2024.
  field<QTimeEdit>("DTPRecordTime")->setTime(QTime(11, 45));
  // The label is hidden while the pickers are open but still follows them.
  EXPECT_EQ(field<QLabel>("lbStudyDateTime")->text(),
            shortdate::dateTimeText(QDateTime(QDate(2024, 3, 11), QTime(11, 45))));
  click("btOK");
  EXPECT_EQ(dialog->studyRecord.studyDateTime.str(), "20240311114500");
}

}  // namespace
