/*
 * Edits the description, times and choices of one event through plain public members. Each showing
 * copies the members into the controls, and accept copies them back after both times have parsed
 * and their order is right, so a refusal or a cancel leaves the members as the caller set them.
 * Times travel as fractions of a day and are typed as clock text.
 */
#include "TFormEventEditor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QMessageBox>
#include <QRegularExpression>
#include <QShowEvent>

#include <optional>

#include "CatalogueTranslator.h"
#include "ClockTime.h"
#include "Translation.h"
#include "TypedDataGuard.h"
#include "ui_TFormEventEditor.h"

TFormEventEditor* FormEventEditor = nullptr;

namespace {

// "h:nn:ss" or "hh:nn:ss" of a valid time of day, as a day value.
std::optional<double> clockTimeDays(const QString& text) {
  static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,2}):(\\d{2}):(\\d{2})\\s*$"));
  const QRegularExpressionMatch match = form.match(text);
  if (!match.hasMatch()) return std::nullopt;
  const int hours = match.captured(1).toInt();
  const int minutes = match.captured(2).toInt();
  const int seconds = match.captured(3).toInt();
  // The pattern limits just the count of digits, so 24:00:00 or 12:60:00 gets this far and is
  // refused here.
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  // 12:00:00 is 43200 seconds, half a day.
  return daysFromSeconds(hours * 3600.0 + minutes * 60.0 + seconds);
}

}  // namespace

TFormEventEditor::TFormEventEditor(QWidget* owner)
    : QDialog(owner),
      ui(std::make_unique<Ui::TFormEventEditor>()),
      viewInReport(new QButtonGroup(this)),
      actions(new QButtonGroup(this)),
      typing(new TypedDataGuard(this)) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  // The ids are what the rest of the class works with: those of actions equal the values of the
  // action member.
  viewInReport->addButton(ui->rbViewYes, 0);
  viewInReport->addButton(ui->rbViewNo, 1);
  actions->addButton(ui->rbSave, 0);
  actions->addButton(ui->rbPrint, 1);
  actions->addButton(ui->rbBoth, 2);
  connect(ui->btOK, &QPushButton::clicked, this, &TFormEventEditor::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormEventEditor::~TFormEventEditor() = default;

void TFormEventEditor::retranslateUi() {
  ui->retranslateUi(this);
}

void TFormEventEditor::setActionVisible(bool visible) {
  ui->rgAction->setVisible(visible);
  typing->setAsking(!visible);
}

void TFormEventEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();  // a restore from minimised keeps what was typed
}

void TFormEventEditor::FormShow() {
  ui->edDescription->setText(QString::fromStdString(description));
  ui->edStartTime->setText(QString::fromStdString(formatClockTime(startTime)));
  ui->edEndTime->setText(QString::fromStdString(formatClockTime(endTime)));
  (showInReport ? ui->rbViewYes : ui->rbViewNo)->setChecked(true);
  // An action outside 0 to 2 has no button, and the earlier choice then stays checked.
  if (QAbstractButton* item = actions->button(action)) item->setChecked(true);
  // The keyboard is the dialog's from the moment it shows, not once the window manager
  // activates it: keys typed meanwhile go to the description, not to the window below.
  activateWindow();
  ui->edDescription->setFocus();
}

void TFormEventEditor::accept() {
  auto refuse = [this](QLineEdit* field, const std::string& message) {
    QMessageBox::information(this, QApplication::applicationDisplayName(), QString::fromStdString(message));
    field->setFocus();
  };
  const auto start = clockTimeDays(ui->edStartTime->text());
  const auto end = clockTimeDays(ui->edEndTime->text());
  // Start is tested before end, so with both invalid the message names the start. Past this loop
  // both optionals hold a value and may be dereferenced.
  for (auto [field, time] : {std::pair{ui->edStartTime, start}, std::pair{ui->edEndTime, end}}) {
    if (!time)
      return refuse(field, i18n::substitute(i18n::_("'%s' no es una hora válida"),
                                            {field->displayText().toStdString()}));
  }
  // Equal times pass, so an event may last zero seconds.
  if (*end < *start) return refuse(ui->edEndTime, i18n::_("El fin no puede ser anterior al inicio"));

  description = ui->edDescription->text().toStdString();
  startTime = *start;
  endTime = *end;
  showInReport = ui->rbViewYes->isChecked();
  // checkedId is -1 while no button is checked, which becomes 0, save.
  action = std::max(0, actions->checkedId());
  QDialog::accept();
}
