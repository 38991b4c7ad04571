/*
 * Moves one stage's values from the public members to the fields and back. FormShow fills the
 * fields at each opening, enabling only the set-points of the protocol type, and accept() has
 * stagefields::read check them. The members change only once that check has passed, so after a
 * refusal or a cancel the caller still finds the values it set. The caller must therefore set the
 * members, protocolType included, before showing the dialog.
 */
#include "TFormProtocolStageEdit.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>

#include "CatalogueTranslator.h"
#include "DecimalText.h"
#include "QtText.h"
#include "StageFields.h"
#include "TErgoDatabase.h"
#include "Translation.h"
#include "TypedDataGuard.h"
#include "WorkstationLocale.h"
#include "ui_TFormProtocolStageEdit.h"

TFormProtocolStageEdit* FormProtocolStageEdit = nullptr;

namespace {

constexpr int unitTextLength = 15;

// Gives an empty text when there is no database, so the dialog can open without one.
QString unitText(const char* key) {
  return ergoDatabase ? qs(ergoDatabase->getConfigString(key)).left(unitTextLength) : QString();
}

}  // namespace

TFormProtocolStageEdit::TFormProtocolStageEdit(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormProtocolStageEdit>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  // The window keeps to the size its layout asks for, and the user cannot resize it.
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  // This limits only the shape of what is typed: "12:75" fits the pattern and "1234:00" does not.
  // Whether the text is a usable duration is decided in accept().
  ui->edDuration->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("\\d{0,3}:\\d{0,2}")), ui->edDuration));
  // QDialog::accept is virtual, so the button runs the override below with its checks.
  connect(ui->btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
  new TypedDataGuard(this);
  retranslateUi();
}

TFormProtocolStageEdit::~TFormProtocolStageEdit() = default;

void TFormProtocolStageEdit::retranslateUi() {
  ui->retranslateUi(this);
}

void TFormProtocolStageEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A spontaneous show event comes from the window system, for example when a minimised window is
  // restored. Filling the fields again then would lose what was typed.
  if (!event->spontaneous()) FormShow();
}

void TFormProtocolStageEdit::FormShow() {
  ui->lbSpeedUnits->setText(unitText("workingUnits/treadmillSpeed"));
  ui->lbInclineUnits->setText(unitText("workingUnits/treadmillIncline"));
  ui->lbWorkloadUnits->setText(unitText("workingUnits/ergometerWorkload"));
  QRadioButton* const phases[] = {ui->rbRest, ui->rbExercise, ui->rbRecovery};
  for (int i = 0; i < 3; ++i) phases[i]->setChecked(i == phase);
  ui->edDuration->setText(stagefields::durationText(duration));

  const bool treadmill = protocolType == TErgoProtocol::treadmill;
  const bool ergometer = protocolType == TErgoProtocol::ergometer;
  // A set-point that the type does not offer is left blank, not shown as 0.0; for the ECG and
  // generic types the three fields are blank and disabled.
  const auto value = [](bool shown, double number) {
    return shown ? workstationDecimal(number, 1) : QString();
  };
  ui->edWorkload->setText(value(ergometer, workload));
  ui->edSpeed->setText(value(treadmill, speed));
  ui->edIncline->setText(value(treadmill, incline));
  for (QWidget* widget : {static_cast<QWidget*>(ui->lbWorkload), static_cast<QWidget*>(ui->edWorkload),
                          static_cast<QWidget*>(ui->lbWorkloadUnits)})
    widget->setEnabled(ergometer);
  for (QWidget* widget : {static_cast<QWidget*>(ui->lbSpeed), static_cast<QWidget*>(ui->edSpeed),
                          static_cast<QWidget*>(ui->lbSpeedUnits), static_cast<QWidget*>(ui->lbIncline),
                          static_cast<QWidget*>(ui->edIncline), static_cast<QWidget*>(ui->lbInclineUnits)})
    widget->setEnabled(treadmill);
  ui->edComment->setText(qs(comment));
  ui->cbPrintStageEnd->setChecked(printStage);
  ui->edDuration->setFocus();
}

void TFormProtocolStageEdit::accept() {
  auto refuse = [this](QWidget* field, const char* message) {
    QMessageBox::information(this, QApplication::applicationDisplayName(), qs(i18n::_(message)));
    field->setFocus();
  };
  // The fields are read into a local copy, so a refusal half way leaves no member partly updated.
  stagefields::Values stage{duration, speed, incline, workload};
  if (const auto refusal = stagefields::read({ui->edDuration, ui->edSpeed, ui->edIncline, ui->edWorkload},
                                             protocolType, leadingDecimal, stage))
    return refuse(refusal->field, refusal->message);
  // With neither exercise nor recovery checked, the phase is stored as 0, rest.
  phase = ui->rbExercise->isChecked() ? 1 : ui->rbRecovery->isChecked() ? 2 : 0;
  printStage = ui->cbPrintStageEnd->isChecked();
  duration = stage.duration;
  speed = stage.speed;
  incline = stage.incline;
  workload = stage.workload;
  comment = ui->edComment->text().toStdString();
  QDialog::accept();
}
