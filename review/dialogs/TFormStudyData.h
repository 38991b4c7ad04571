#pragma once
// The patient and study data of one study and its risk factors: a two-page wizard before a
// new test (newStudyMode) or an editor of a stored study. The caller fills the public
// records, shows the dialog and reads them back after mrOk; the dialog reads only the
// studies' patients and the reference tables of the database. Escape and the close button
// ask before dropping what was typed; "Cancelar" does not.
#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "PatientRecord.h"
#include "RiskFactorData.h"
#include "StudyRecord.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;

namespace Ui {
class TFormStudyData;
}

class TFormStudyData : public QDialog {
  Q_OBJECT
 public:
  enum class Page { Data, Risks };

  explicit TFormStudyData(QWidget* owner = nullptr);
  ~TFormStudyData() override;

  // true: new-study wizard; false: edit a stored study. Also read by the open-study browser.
  bool newStudyMode = true;
  PatientRecord patientRecord;
  StudyRecord studyRecord;
  // The study's own patient texts (the patient it opened with): what edit mode shows, under
  // the study's patient id. Emptied whenever the dialog ends.
  PatientRecord studyPatient;
  std::vector<RiskFactorData> riskFactors;

  void setRiskFactors(const std::vector<RiskFactorData>& table);
  void getRiskFactors(std::vector<RiskFactorData>& table) const;
  // The page an edit-mode showing opens on.
  void setActivePage(Page page);
  Page activePage() const;

  // Copies the patient of the stored study `studyId` into the fields, as the copy button
  // does after the open-study browser; false when the study or its patient is missing. A
  // birth date that does not read is carried as stored, with no age.
  bool copyStudyPatient(int studyId);

  // The age field as a whole number; none when it is not one (a birth date that does not read).
  std::optional<int> patientAge() const;

  void retranslateUi();

  // Whole years from birth to `on`, by the calendar.
  static int calendarAge(const QDate& birth, const QDate& on);
  // The maximum heart rate (base - age) and 85 % of it, rounded to the nearest integer with
  // exact halves rounded down.
  static std::pair<int, int> trainingZone(int heartRateBase, int age);
  // weight / height² as "%5.2f" with the workstation's decimal separator; empty when either
  // text is empty or does not read as a number, or the height is not in metres.
  static QString bodyMassIndexText(const QString& weight, const QString& height);

  // Validates and writes the records (the dialog stays open when a check fails).
  void accept() override;
  // Writes nothing.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void btOKClick();
  void btPrevClick();
  void tsDataEnter();
  void tsRisksEnter();
  void lvRisksSelectItem();
  void lvRisksEnter();
  void edCommentEnter();
  void edCommentExit(QObject* editor);
  bool edCommentKeyDown(int key);
  void edPatientWeightExit();
  void edPatientAgeChange();
  void dtBirthDateExit();
  void sbPlanClick(int tag);
  // The patient has a surname or a name; else says so on the data page.
  bool checkPatientNamed();
  // A height that does not read as metres, said beside the height field; false for one.
  bool checkHeight();
  void SpeedButton3Click();
  void SBRecordEditClick();
  void DTPRecordDateChange();

  void setUpRiskList();
  // A number typed with the workstation's separator, a point or a comma.
  static bool readDecimal(const QString& text, double& value);
  bool validate();
  void writeRecords(const QDateTime& studyDateTime);
  void fillRiskRows();
  void sizeRiskColumns();
  void placeRiskEditors();
  // The item the stored text names, else the text as typed.
  void showGender(const QString& stored);
  // The patient's fields other than the birth date and age.
  void showPatient(const PatientRecord& patient);
  // Weight and height, with the body-mass index.
  void showBody(const StudyRecord& study);
  // The picker at the stored date; a text that does not read in the short date format
  // leaves the picker at 1 January 1900 and is kept, and shown as unread, until the user
  // picks a date. False for such a text.
  bool showBirthDate(const QString& stored);
  void showStudyStart();
  void clearFields();
  void limitMemo(QPlainTextEdit* memo);
  QString studyDateTimeFormat() const;
  void showMessage(const QString& text);

  std::unique_ptr<Ui::TFormStudyData> ui;
  QComboBox* cbRisks = nullptr;
  QLineEdit* edComment = nullptr;
  QDateTime studyStart;
  // The stored birth date that did not read, written back unless a date is picked.
  std::optional<QString> unreadBirthDate;
  int heartRateBase = 220;
  bool editorActive = false;
};

extern TFormStudyData* FormStudyData;
