// The patient fields shown from a stored record or copied from a stored study.
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

#include "ModalResult.h"
#include "PatientSex.h"
#include "QtText.h"
#include "RecordText.h"
#include "ShortDate.h"
#include "TErgoDatabase.h"
#include "TFormOpenStudy.h"
#include "TFormStudyData.h"
#include "Translation.h"
#include "WorkstationLocale.h"
#include "ui_TFormStudyData.h"

// A text with no matching item is kept as free text. The index is set first because selecting -1
// empties the edit line, which would wipe the text if the order were reversed.
void TFormStudyData::showGender(const QString& stored) {
  const int item = patientsex::itemOf(stored.toStdString());
  ui->cbGender->setCurrentIndex(item);
  if (item < 0) ui->cbGender->setEditText(stored);
}

// Shows the stored date and returns whether it could be read. The age is left to the caller.
bool TFormStudyData::showBirthDate(const QString& stored) {
  const QDate birth = shortdate::readDate(stored);
  {
    // Setting the date from code must not look like a change by the user, so the box's signals are
    // held back. An invalid date needs the 1900 placeholder because QDateEdit ignores invalid
    // dates and would go on showing the previous one.
    const QSignalBlocker blocker(ui->dtBirthDate);
    ui->dtBirthDate->setDate(birth.isValid() ? birth : QDate(1900, 1, 1));
  }
  if (birth.isValid())
    unreadBirthDate.reset();
  else
    unreadBirthDate = stored;
  // An empty stored date is also kept in unreadBirthDate, so that writeRecords does not save the
  // placeholder, but it gives no warning.
  const bool shown = unreadBirthDate && !unreadBirthDate->trimmed().isEmpty();
  ui->lbBirthDateUnread->setText(
      shown ? qs(i18n::substitute(i18n::_("Fecha guardada no reconocida: %s"), {stored.toStdString()}))
            : QString());
  ui->lbBirthDateUnread->setVisible(shown);
  return birth.isValid();
}

// Walks the studies one by one until the number matches. Both the study and its patient are found
// before any field is touched, so a false result leaves the form unchanged.
bool TFormStudyData::copyStudyPatient(int studyId) {
  if (!ergoDatabase) return false;
  StudyRecord study;
  bool found = ergoDatabase->firstStudy(study);
  while (found && study.id != studyId) found = ergoDatabase->nextStudy(study);
  if (!found) return false;
  PatientRecord patient;
  if (!ergoDatabase->findStudyPatient(study, patient)) return false;

  showPatient(patient);
  // The age is recalculated from a readable date and otherwise cleared, so the age of the patient
  // shown before does not remain.
  if (showBirthDate(fromRecord(patient.birthDate)))
    dtBirthDateExit();
  else
    ui->edPatientAge->clear();
  showBody(study);
  return true;
}

void TFormStudyData::showPatient(const PatientRecord& patient) {
  ui->edName->setText(fromRecord(patient.name));
  ui->edSurname->setText(fromRecord(patient.surname));
  showGender(fromRecord(patient.gender));
  ui->edPersonID->setText(fromRecord(patient.personID));
  ui->edHospitalID->setText(fromRecord(patient.hospitalID));
  ui->edSocialSecurity->setText(fromRecord(patient.socialSecurity));
  ui->edPhoneNumber->setText(fromRecord(patient.phoneNumber));
  ui->edAddress->setText(fromRecord(patient.address));
  ui->edState->setText(fromRecord(patient.state));
  ui->edCity->setText(fromRecord(patient.city));
}

void TFormStudyData::showBody(const StudyRecord& study) {
  ui->edPatientWeight->setText(toWorkstationDecimal(fromRecord(study.patientWeight)));
  ui->edPatientHeight->setText(toWorkstationDecimal(fromRecord(study.patientHeight)));
  // Runs after both fields are set, since the body-mass index needs the weight and the height
  // together.
  edPatientWeightExit();
}

void TFormStudyData::SpeedButton3Click() {
  if (FormOpenStudy && FormOpenStudy->choosePatient() == mrOk)
    copyStudyPatient(FormOpenStudy->selectedStudyId);
}
