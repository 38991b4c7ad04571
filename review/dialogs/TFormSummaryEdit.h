#pragma once
// Editor of the summary values of one protocol stage: duration, machine settings, METS,
// heart rate, blood pressures, double product, comment and the ST level and slope of every
// lead. The caller fills the public members, shows the dialog and reads them back after
// mrOk; OK stores nothing until every field is valid. Escape and the close button ask before
// dropping what was typed.
#include <QDialog>

#include <array>
#include <memory>
#include <string>

#include "TErgoProtocol.h"

class TSignal;

namespace Ui {
class TFormSummaryEdit;
}

class TFormSummaryEdit : public QDialog {
  Q_OBJECT
 public:
  static constexpr int maxLeads = 16;

  explicit TFormSummaryEdit(QWidget* owner = nullptr);
  ~TFormSummaryEdit() override;

  int protocolType = TErgoProtocol::treadmill;  // a TErgoProtocol::Type
  double duration = 0;                          // seconds
  double speed = 0;
  double incline = 0;
  double workload = 0;
  double mets = 0;  // 0 for none, as the four below
  double doubleProduct = 0;
  double heartRate = 0;
  double systolicPressure = 0;
  double diastolicPressure = 0;
  std::string comment;
  TSignal* signal = nullptr;  // borrowed: number and names of the leads
  std::array<double, maxLeads> stLevel{};
  std::array<double, maxLeads> stSlope{};

  void retranslateUi();

  // Validates every field; on the first invalid one shows its message, focuses it and
  // keeps the dialog open, else stores all the members and ends with mrOk.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void edBPMChange();
  int leadCount() const;

  std::unique_ptr<Ui::TFormSummaryEdit> ui;
};

extern TFormSummaryEdit* FormSummaryEdit;
