// The checks on OK and the records written when they pass.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>

#include "PatientHeight.h"
#include "QtText.h"
#include "RecordText.h"
#include "ShortDate.h"
#include "TFormStudyData.h"
#include "Translation.h"
#include "WorkstationLocale.h"
#include "ui_TFormStudyData.h"

void TFormStudyData::showMessage(const QString& text) {
  QMessageBox::information(this, QApplication::applicationDisplayName(), text);
}

// Either the surname or the first name is enough, and a field holding only blanks counts as empty.
// On refusal the Data page is brought forward before the focus is set, so the cursor lands in a
// field the user can see.
bool TFormStudyData::checkPatientNamed() {
  if (!ui->edSurname->text().trimmed().isEmpty() || !ui->edName->text().trimmed().isEmpty()) return true;
  showMessage(qs(i18n::_("Debe ingresar los datos del paciente")));
  setActivePage(Page::Data);
  ui->edSurname->setFocus();
  return false;
}

// Tests the height and rewrites the label below it on every call, clearing the old text when the
// height is good. It opens no message box, so edPatientWeightExit can call it while the user is
// still filling in the form. A blank height passes.
bool TFormStudyData::checkHeight() {
  double height = 0;
  const QString heightText = ui->edPatientHeight->text();
  // The order matters: a blank text is accepted before readDecimal can fail on it, and the range
  // is tested only once a number has been read.
  const bool read =
      heightText.trimmed().isEmpty() || (readDecimal(heightText, height) && patientheight::inMetres(height));
  const auto metres = [](double value) { return workstationDecimal(value, 2).toStdString(); };
  ui->lbHeightOutOfRange->setText(
      read ? QString()
           : qs(i18n::substitute(
                 i18n::_("La altura se ingresa en metros, entre %s y %s (por ejemplo %s)."),
                 {metres(patientheight::minimum), metres(patientheight::maximum), metres(1.75)})));
  ui->lbHeightOutOfRange->setVisible(!read);
  return read;
}

// Runs the checks in a fixed order and stops at the first refusal, so the user gets one message at
// a time. It writes no record; accept does that once this returns true.
bool TFormStudyData::validate() {
  if (!checkPatientNamed()) return false;
  // A birth date of today or later, or a new test without an age (a copied birth date that
  // does not read): nothing predicted, unless the technician goes on knowingly.
  if (ui->dtBirthDate->date() >= QDate::currentDate() || (newStudyMode && !patientAge())) {
    const auto answer = QMessageBox::question(
        this, qs(i18n::_("Atención")),
        qs(i18n::_("Fecha de nacimiento no acorde para los cálculos de METS, frecuencia cardíaca máxima y "
                   "submáxima. Desea continúar?")),
        QMessageBox::Yes | QMessageBox::No);
    // Anything but Yes sends the user back to the date. Yes does not end the validation: the
    // checks below still run.
    if (answer != QMessageBox::Yes) {
      setActivePage(Page::Data);
      ui->dtBirthDate->setFocus();
      return false;
    }
  }
  // accept reads this same label again to get the date it hands to writeRecords, so this test is
  // what keeps an invalid date out of the record.
  if (!shortdate::readDateTime(ui->lbStudyDateTime->text()).isValid()) {
    showMessage(qs(i18n::_("La fecha/hora de inicio de la grabación no es válida.\nDebe ingresar una "
                           "fecha/hora en formato << ")) +
                workstationShortDateFormat() + ' ' + workstationShortTimeFormat() + " >>");
    return false;
  }
  for (QLineEdit* zone : {ui->edPatientTrainingZoneMax, ui->edPatientTrainingZoneSubMax}) {
    // A blank zone passes only while the age is missing. With an age it falls through to toInt,
    // which fails on empty text, and a zone typed without an age is tested like the rest.
    if (!patientAge() && zone->text().trimmed().isEmpty()) continue;  // no age, none predicted
    bool ok = false;
    const int value = zone->text().trimmed().toInt(&ok);
    // An implausible age is caught here too: 230 with a base of 220 predicts -10, which is below
    // 1.
    if (!ok || value < 1) {
      showMessage(qs(i18n::_("Debe ingresar un valor válido para la zona de entrenamiento")));
      return false;
    }
  }
  if (!checkHeight()) {
    // The box shows the text that checkHeight has just put in the label, so it must come after
    // that call.
    showMessage(ui->lbHeightOutOfRange->text());
    setActivePage(Page::Data);
    ui->edPatientHeight->setFocus();
    return false;
  }
  return true;
}

// Copies the widgets into both records without testing them, so it must run only after validate
// has returned true.
void TFormStudyData::writeRecords(const QDateTime& studyDateTime) {
  toRecord(studyRecord.patientAge, ui->edPatientAge->text());
  toRecord(studyRecord.patientWeight, ui->edPatientWeight->text());
  toRecord(studyRecord.patientHeight, ui->edPatientHeight->text());
  toRecord(studyRecord.patientTrainingZoneMax, ui->edPatientTrainingZoneMax->text());
  toRecord(studyRecord.patientTrainingZoneSubMax, ui->edPatientTrainingZoneSubMax->text());
  toRecord(studyRecord.institutionName, ui->cbInstitutionName->currentText());
  toRecord(studyRecord.doctorName, ui->cbDoctorName->currentText());
  toRecord(studyRecord.referringDoctorName, ui->cbReferringDoctorName->currentText());
  toRecord(studyRecord.treatment, ui->memoTreatment->toPlainText());
  toRecord(studyRecord.indication, ui->memoIndication->toPlainText());
  toRecord(studyRecord.comments, ui->memoComments->toPlainText());
  // A fixed order of digits that does not depend on the workstation's date format: 5 March 2024 at
  // 14:07:09 becomes 20240305140709.
  toRecord(studyRecord.studyDateTime, studyDateTime.toString("yyyyMMddHHmmss"));

  toRecord(patientRecord.name, ui->edName->text());
  toRecord(patientRecord.surname, ui->edSurname->text());
  toRecord(patientRecord.personID, ui->edPersonID->text());
  toRecord(patientRecord.gender, ui->cbGender->currentText());
  toRecord(patientRecord.hospitalID, ui->edHospitalID->text());
  toRecord(patientRecord.socialSecurity, ui->edSocialSecurity->text());
  toRecord(patientRecord.phoneNumber, ui->edPhoneNumber->text());
  toRecord(patientRecord.address, ui->edAddress->text());
  toRecord(patientRecord.state, ui->edState->text());
  toRecord(patientRecord.city, ui->edCity->text());
  // A stored date that could not be read goes back exactly as it came, because the date box then
  // holds only the 1900 placeholder.
  toRecord(patientRecord.birthDate, unreadBirthDate.value_or(shortdate::dateText(ui->dtBirthDate->date())));
}

void TFormStudyData::accept() {
  // A risk editor that still has the focus has not yet handed over its content, which normally
  // happens on focus-out. It is stored here first, even if validate then refuses.
  if (editorActive) edCommentExit(focusWidget());
  if (!validate()) return;
  writeRecords(shortdate::readDateTime(ui->lbStudyDateTime->text()));
  // Reached only when the dialog really closes; after a refusal studyPatient stays as it was.
  // reject clears it in the same way.
  studyPatient = PatientRecord();
  QDialog::accept();
}

void TFormStudyData::reject() {
  studyPatient = PatientRecord();
  QDialog::reject();
}
