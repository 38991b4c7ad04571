#include "TFormProtocolStageEdit.h"

#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QShowEvent>

#include <algorithm>
#include <cmath>

#include "CatalogueTranslator.h"
#include "DecimalText.h"
#include "QtText.h"
#include "TErgoDatabase.h"
#include "Translation.h"
#include "ui_TFormProtocolStageEdit.h"

TFormProtocolStageEdit* FormProtocolStageEdit = nullptr;

namespace {

constexpr int unitTextLength = 15;

QString unitText(const char* key) {
  return ergoDatabase ? qs(ergoDatabase->getConfigString(key)).left(unitTextLength) : QString();
}

}  // namespace

TFormProtocolStageEdit::TFormProtocolStageEdit(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormProtocolStageEdit>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  ui->edDuration->setValidator(new QRegularExpressionValidator(
      QRegularExpression(QStringLiteral("\\d{0,3}:\\d{0,2}")), ui->edDuration));
  connect(ui->btOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
  retranslateUi();
}

TFormProtocolStageEdit::~TFormProtocolStageEdit() = default;

void TFormProtocolStageEdit::retranslateUi() {
  ui->retranslateUi(this);
}

std::optional<double> TFormProtocolStageEdit::durationSeconds(const QString& text) {
  static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,3})\\s*:\\s*(\\d{1,2})\\s*$"));
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const int minutes = match.captured(1).toInt();
  const int seconds = match.captured(2).toInt();
  if (seconds > 59 || minutes * 60 + seconds <= 0) return std::nullopt;
  return minutes * 60.0 + seconds;
}

QString TFormProtocolStageEdit::durationText(double seconds) {
  const long long total = std::llround(std::floor(std::max(0.0, seconds) + 0.0005));
  return QString::asprintf("%02lld:%02lld", total / 60, total % 60);
}

std::optional<double> TFormProtocolStageEdit::setPoint(const QString& text) {
  const auto value = leadingDecimal(text);
  return value && *value >= 0 ? value : std::nullopt;
}

void TFormProtocolStageEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFormProtocolStageEdit::FormShow() {
  ui->lbSpeedUnits->setText(unitText("workingUnits/treadmillSpeed"));
  ui->lbInclineUnits->setText(unitText("workingUnits/treadmillIncline"));
  ui->lbWorkloadUnits->setText(unitText("workingUnits/ergometerWorkload"));
  QRadioButton* const phases[] = {ui->rbRest, ui->rbExercise, ui->rbRecovery};
  for (int i = 0; i < 3; ++i) phases[i]->setChecked(i == phase);
  ui->edDuration->setText(durationText(duration));

  const bool treadmill = protocolType == TErgoProtocol::treadmill;
  const bool ergometer = protocolType == TErgoProtocol::ergometer;
  const auto value = [](bool shown, double number) {
    return shown ? QString::asprintf("%.1f", number) : QString();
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
  const auto newDuration = durationSeconds(ui->edDuration->text());
  if (!newDuration) return refuse(ui->edDuration, i18n::N_("Debe ingresar un valor válido para la duración"));
  std::optional<double> newSpeed = speed, newIncline = incline, newWorkload = workload;
  if (protocolType == TErgoProtocol::treadmill) {
    if (!(newSpeed = setPoint(ui->edSpeed->text())))
      return refuse(ui->edSpeed, i18n::N_("Debe ingresar un valor válido para la velocidad"));
    if (!(newIncline = setPoint(ui->edIncline->text())))
      return refuse(ui->edIncline, i18n::N_("Debe ingresar un valor válido para la inclinación"));
  } else if (protocolType == TErgoProtocol::ergometer && !(newWorkload = setPoint(ui->edWorkload->text()))) {
    return refuse(ui->edWorkload, i18n::N_("Debe ingresar un valor válido para la carga de trabajo"));
  }
  phase = ui->rbExercise->isChecked() ? 1 : ui->rbRecovery->isChecked() ? 2 : 0;
  printStage = ui->cbPrintStageEnd->isChecked();
  duration = *newDuration;
  speed = *newSpeed;
  incline = *newIncline;
  workload = *newWorkload;
  comment = ui->edComment->text().toStdString();
  QDialog::accept();
}
