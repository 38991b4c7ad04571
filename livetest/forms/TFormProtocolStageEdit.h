#pragma once
// The dialog in which the protocol editor edits one stage: phase, duration, the set-points
// that the protocol type offers (treadmill speed and incline, cycle-ergometer workload),
// comment and print flag. The caller sets the public members, shows it and reads them back
// after mrOk; the dialog never touches a protocol. Escape and the close button ask before
// dropping what was typed.
#include <QDialog>

#include <memory>
#include <optional>
#include <string>

#include "TErgoProtocol.h"

namespace Ui {
class TFormProtocolStageEdit;
}

class TFormProtocolStageEdit : public QDialog {
  Q_OBJECT
 public:
  explicit TFormProtocolStageEdit(QWidget* owner = nullptr);
  ~TFormProtocolStageEdit() override;

  int protocolType = TErgoProtocol::treadmill;  // a TErgoProtocol::Type
  int phase = 0;                                // 0 rest, 1 exercise, 2 recovery
  double duration = 0;                          // seconds
  double workload = 0;                          // in the working workload unit
  double speed = 0;                             // in the working speed unit
  double incline = 0;                           // in the working incline unit
  std::string comment;
  bool printStage = false;

  void retranslateUi();

  // Validates and stores the fields (the dialog stays open when a check fails).
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();

  std::unique_ptr<Ui::TFormProtocolStageEdit> ui;
};

extern TFormProtocolStageEdit* FormProtocolStageEdit;
