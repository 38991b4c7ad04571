#pragma once
// Edits one patient record apart from any study; the patient list opens it for its new and
// modify commands. New-patient mode starts from an empty record. Escape and the close button
// ask before dropping what was typed.
#include <QDialog>

#include <memory>

#include "PatientRecord.h"

namespace Ui {
class TFormPatientData;
}

class TFormPatientData : public QDialog {
  Q_OBJECT
 public:
  explicit TFormPatientData(QWidget* owner = nullptr);
  ~TFormPatientData() override;

  bool newPatientMode = true;
  // In: the record to modify. Out after mrOk: the edited record.
  PatientRecord patientRecord;

  void retranslateUi();

  // Writes the fields into patientRecord.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();

  std::unique_ptr<Ui::TFormPatientData> ui;
};

extern TFormPatientData* FormPatientData;
