// The patient fields copied from a stored study.
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

#include "ModalResult.h"
#include "PatientSex.h"
#include "RecordText.h"
#include "ShortDate.h"
#include "TErgoDatabase.h"
#include "TFormOpenStudy.h"
#include "TFormStudyData.h"
#include "WorkstationLocale.h"
#include "ui_TFormStudyData.h"

void TFormStudyData::showGender(const QString& stored) {
  const int item = patientsex::itemOf(stored.toStdString());
  ui->cbGender->setCurrentIndex(item);
  if (item < 0) ui->cbGender->setEditText(stored);
}

bool TFormStudyData::copyStudyPatient(int studyId) {
  if (!ergoDatabase) return false;
  StudyRecord study;
  bool found = ergoDatabase->firstStudy(study);
  while (found && study.id != studyId) found = ergoDatabase->nextStudy(study);
  if (!found) return false;
  PatientRecord patient;
  if (!ergoDatabase->findStudyPatient(study, patient)) return false;

  ui->edSurname->setText(fromRecord(patient.surname));
  ui->edName->setText(fromRecord(patient.name));
  const QDate birth = shortdate::readDate(fromRecord(patient.birthDate));
  if (!birth.isValid()) return false;
  {
    const QSignalBlocker blocker(ui->dtBirthDate);
    ui->dtBirthDate->setDate(birth);
  }
  dtBirthDateExit();
  showGender(fromRecord(patient.gender));
  ui->edPatientWeight->setText(toWorkstationDecimal(fromRecord(study.patientWeight)));
  ui->edPatientHeight->setText(toWorkstationDecimal(fromRecord(study.patientHeight)));
  edPatientWeightExit();
  ui->edPersonID->setText(fromRecord(patient.personID));
  ui->edHospitalID->setText(fromRecord(patient.hospitalID));
  ui->edSocialSecurity->setText(fromRecord(patient.socialSecurity));
  ui->edPhoneNumber->setText(fromRecord(patient.phoneNumber));
  ui->edAddress->setText(fromRecord(patient.address));
  ui->edState->setText(fromRecord(patient.state));
  ui->edCity->setText(fromRecord(patient.city));
  return true;
}

void TFormStudyData::SpeedButton3Click() {
  if (FormOpenStudy && showModal(*FormOpenStudy) == mrOk) copyStudyPatient(FormOpenStudy->selectedStudyId);
}
