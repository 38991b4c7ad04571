/*
 * Loads a patient record into the input fields each time the dialog is shown and writes the fields
 * back into patientRecord on OK. The caller sets newPatientMode and patientRecord before showing,
 * because showEvent() passes them to FormShow() at that moment. accept() stores the edited record
 * before it closes the dialog, so the caller can read it as soon as the modal call returns.
 */
#include "TFormPatientData.h"

#include <QShowEvent>

#include "CatalogueTranslator.h"
#include "DateKeyFilter.h"
#include "RecordText.h"
#include "ShortDate.h"
#include "TypedDataGuard.h"
#include "ui_TFormPatientData.h"

TFormPatientData* FormPatientData = nullptr;

TFormPatientData::TFormPatientData(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormPatientData>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  DateKeyFilter::install(ui->dtpBirthDate);
  connect(ui->btOK, &QPushButton::clicked, this, &TFormPatientData::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
  new TypedDataGuard(this);
}

TFormPatientData::~TFormPatientData() = default;

void TFormPatientData::retranslateUi() {
  ui->retranslateUi(this);
}

void TFormPatientData::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show comes from the window system, such as a restore after minimising; loading
  // again then would overwrite what the user has typed.
  if (!event->spontaneous()) FormShow();
}

void TFormPatientData::FormShow() {
  const PatientRecord shown = newPatientMode ? PatientRecord() : patientRecord;
  ui->edName->setText(fromRecord(shown.name));
  ui->edSurname->setText(fromRecord(shown.surname));
  ui->cbGender->setCurrentIndex(ui->cbGender->findText(fromRecord(shown.gender)));
  ui->edPersonID->setText(fromRecord(shown.personID));
  ui->edHospitalID->setText(fromRecord(shown.hospitalID));
  ui->edSocialSecurity->setText(fromRecord(shown.socialSecurity));
  ui->edAddress->setText(fromRecord(shown.address));
  ui->edCity->setText(fromRecord(shown.city));
  ui->edState->setText(fromRecord(shown.state));
  ui->edPhoneNumber->setText(fromRecord(shown.phoneNumber));
  const QDate birth = shortdate::readDate(fromRecord(shown.birthDate));
  // Today stands for a date that does not read. accept() stores only dates before today, so
  // leaving the picker alone keeps the stored text, while picking yesterday replaces it.
  ui->dtpBirthDate->setDate(birth.isValid() ? birth : QDate::currentDate());
  ui->edName->setFocus();
}

void TFormPatientData::accept() {
  // Starts from the whole record, so that the id and whatever has no field here survive the edit.
  PatientRecord edited = newPatientMode ? PatientRecord() : patientRecord;
  toRecord(edited.name, ui->edName->text());
  toRecord(edited.surname, ui->edSurname->text());
  // A stored gender outside the list ("Femenino") shows none chosen and stays unless one is.
  if (ui->cbGender->currentIndex() >= 0) toRecord(edited.gender, ui->cbGender->currentText());
  toRecord(edited.personID, ui->edPersonID->text());
  toRecord(edited.hospitalID, ui->edHospitalID->text());
  toRecord(edited.socialSecurity, ui->edSocialSecurity->text());
  toRecord(edited.address, ui->edAddress->text());
  toRecord(edited.city, ui->edCity->text());
  toRecord(edited.state, ui->edState->text());
  toRecord(edited.phoneNumber, ui->edPhoneNumber->text());
  if (ui->dtpBirthDate->date() < QDate::currentDate())
    toRecord(edited.birthDate, shortdate::dateText(ui->dtpBirthDate->date()));
  patientRecord = edited;
  QDialog::accept();
}
