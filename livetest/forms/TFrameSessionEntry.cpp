#include "TFrameSessionEntry.h"

#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>

#include <optional>

#include "CatalogueTranslator.h"
#include "QtText.h"
#include "SessionTimes.h"
#include "TErgoManager.h"
#include "TErgoStudy.h"
#include "Translation.h"
#include "ui_TFrameSessionEntry.h"

namespace {

constexpr int maxPressure = 300;

// The text as a whole number, or nullopt.
std::optional<int> integerOf(const QString& text) {
  bool ok = false;
  const int value = text.trimmed().toInt(&ok);
  return ok ? std::optional<int>(value) : std::nullopt;
}

}  // namespace

TFrameSessionEntry::TFrameSessionEntry(QWidget* owner, TErgoManager* engine)
    : QWidget(owner), ui(std::make_unique<Ui::TFrameSessionEntry>()), engine(engine) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  ui->bbPressure->setDefaultAction(ui->ActionPressureUpdate);
  ui->btCommentUpdate->setDefaultAction(ui->ActionCommentUpdate);
  for (TUpDown* upDown : {ui->UpDown2, ui->UpDown3}) {
    upDown->setRange(0, maxPressure);
    upDown->setSingleStep(1);
    upDown->setWrapping(false);
  }
  for (QLineEdit* edit : {ui->edSysBP, ui->edDiaBP})
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), edit));
  ui->UpDown2->setValue(defaultSystolic);
  ui->UpDown3->setValue(defaultDiastolic);

  connect(ui->edSysBP, &QLineEdit::textChanged, this, [this] { editChange(true); });
  connect(ui->edDiaBP, &QLineEdit::textChanged, this, [this] { editChange(false); });
  connect(ui->UpDown2, &QSpinBox::valueChanged, this, [this] { upDownClick(true); });
  connect(ui->UpDown3, &QSpinBox::valueChanged, this, [this] { upDownClick(false); });
  // Enter after the systolic value selects the diastolic text, so typing replaces it; Enter
  // after the diastolic value enters the pressure as its button does.
  connect(ui->edSysBP, &QLineEdit::returnPressed, this, [this] {
    ui->edDiaBP->setFocus();
    ui->edDiaBP->selectAll();
  });
  connect(ui->edDiaBP, &QLineEdit::returnPressed, ui->ActionPressureUpdate, &QAction::trigger);
  connect(ui->ActionPressureUpdate, &QAction::triggered, this, [this] { ActionPressureUpdateExecute(); });
  connect(ui->ActionCommentUpdate, &QAction::triggered, this, [this] { ActionCommentUpdateExecute(); });
  connect(ui->memoComment, &QPlainTextEdit::textChanged, this, [this] { actionsUpdate(); });
  for (QObject* child : std::initializer_list<QObject*>{ui->memoComment, ui->bbPressure, ui->btCommentUpdate,
                                                        ui->edSysBP, ui->edDiaBP})
    child->installEventFilter(this);
  setEntryEnabled(false);
  actionsUpdate();
  retranslateUi();
}

TFrameSessionEntry::~TFrameSessionEntry() = default;

void TFrameSessionEntry::retranslateUi() {
  ui->retranslateUi(this);
}

void TFrameSessionEntry::setEntryEnabled(bool enabled) {
  for (QLineEdit* edit : {ui->edSysBP, ui->edDiaBP}) {
    edit->setEnabled(enabled);
    edit->setReadOnly(!enabled);
  }
}

void TFrameSessionEntry::showComment(const QString& text, bool editable) {
  storedComment = text;
  ui->memoComment->setPlainText(text);
  ui->memoComment->setReadOnly(!editable);
  actionsUpdate();
}

// The spinner moved: the edit shows its position.
void TFrameSessionEntry::upDownClick(bool systolic) {
  droppedKeys.clear();
  QLineEdit* edit = systolic ? ui->edSysBP : ui->edDiaBP;
  edit->setText(QString::number((systolic ? ui->UpDown2 : ui->UpDown3)->value()));
}

// A typed whole number moves the spinner, which steps on from there.
void TFrameSessionEntry::editChange(bool systolic) {
  (systolic ? sysModified : diaModified) = true;
  TUpDown* upDown = systolic ? ui->UpDown2 : ui->UpDown3;
  if (const auto value = integerOf((systolic ? ui->edSysBP : ui->edDiaBP)->text())) {
    const QSignalBlocker blocker(upDown);
    upDown->setValue(*value);
  }
  actionsUpdate();
}

void TFrameSessionEntry::ActionPressureUpdateExecute() {
  if (!engine || !engine->protocolRunning) return;
  const int systolic = integerOf(ui->edSysBP->text()).value_or(0);
  const int diastolic = integerOf(ui->edDiaBP->text()).value_or(0);
  // As the spinners take them: a value past their range is refused as an invalid pair is.
  const bool valid = systolic > 0 && diastolic > 0 && systolic >= diastolic && systolic <= maxPressure &&
                     droppedKeys.isEmpty();
  if (valid)
    engine->addBloodPressure(systolic, diastolic);
  else if (tell)
    tell(refusal());
  droppedKeys.clear();
  sysModified = false;
  diaModified = false;
  actionsUpdate();
  // After the button disabled itself, which moves the focus on.
  if (!valid)
    ui->edSysBP->setFocus();
  else if (OnPressureAdded)
    OnPressureAdded();
}

// The refused pair as the edits hold it, the keys they dropped, and the test's clock.
QString TFrameSessionEntry::refusal() const {
  const std::string systolic = ui->edSysBP->text().toStdString();
  const std::string diastolic = ui->edDiaBP->text().toStdString();
  const std::string when = formatMinutes(static_cast<int>(engine->study->signal->getDuration()));
  if (droppedKeys.isEmpty())
    return qs(i18n::substitute(i18n::_("Valores de presión inválidos: %s/%s, a los %s de la prueba"),
                               {systolic, diastolic, when}));
  return qs(i18n::substitute(
      i18n::_(
          "Valores de presión inválidos: %s/%s, con teclas que no son cifras (%s), a los %s de la prueba"),
      {systolic, diastolic, droppedKeys.toStdString(), when}));
}

void TFrameSessionEntry::ActionCommentUpdateExecute() {
  if (!engine || !engine->protocolRunning) return;
  if (TErgoProtocolStage* stage = engine->protocol.getStage(engine->currentStage))
    stage->setComment(ui->memoComment->toPlainText().toStdString());
  storedComment = ui->memoComment->toPlainText();
  actionsUpdate();
  if (OnCommentUpdated) OnCommentUpdated();
}

void TFrameSessionEntry::actionsUpdate() {
  ui->ActionPressureUpdate->setEnabled(sysModified || diaModified);
  ui->ActionCommentUpdate->setEnabled(ui->memoComment->toPlainText() != storedComment);
}

// The memo takes no line breaks: Enter moves to its button when that is enabled. The two
// buttons run on Enter as on Space, so pressure and comment go in by keyboard alone.
bool TFrameSessionEntry::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const QString text = static_cast<QKeyEvent*>(event)->text();
  if ((watched == ui->edSysBP || watched == ui->edDiaBP) && !static_cast<QLineEdit*>(watched)->isReadOnly() &&
      !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isDigit())
    droppedKeys += text;
  const auto key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return QWidget::eventFilter(watched, event);
  if (watched == ui->memoComment) {
    if (ui->btCommentUpdate->isEnabled()) ui->btCommentUpdate->setFocus();
    return true;
  }
  if (watched == ui->bbPressure || watched == ui->btCommentUpdate) {
    static_cast<QToolButton*>(watched)->click();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
