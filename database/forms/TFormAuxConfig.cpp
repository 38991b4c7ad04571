/*
 * A dialog for editing a list of strings that belongs to the caller. The constructor copies the
 * entries into the list widget, all changes happen there, and only btOKClick writes them back, so
 * the caller's vector must outlive the dialog's use and stays as it was on cancel. The dialog is
 * either browsing or editing, and the enabled state of the edit line is the only record of which.
 * Each handler that switches sets that state first and then calls acEditUpdate, which derives the
 * other controls from it.
 */
#include "TFormAuxConfig.h"

#include <QListWidget>
#include <QStyle>

#include <algorithm>

#include "CatalogueTranslator.h"
#include "TypedDataGuard.h"
#include "ui_TFormAuxConfig.h"

TFormAuxConfig::TFormAuxConfig(QWidget* owner, const QString& title, std::vector<std::string>* list)
    : QDialog(owner), ui(std::make_unique<Ui::TFormAuxConfig>()), list_(list) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  ui->sbCheck->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  ui->sbCancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  ui->lAuxName->setText(title);
  setWindowTitle(title);
  for (const std::string& entry : *list_) ui->lbAuxTable->addItem(QString::fromStdString(entry));

  // Needed beside currentRowChanged, which stays silent when the row clicked is already the
  // current one.
  connect(ui->lbAuxTable, &QListWidget::itemClicked, this, [this] { lbAuxTableClick(); });
  connect(ui->lbAuxTable, &QListWidget::currentRowChanged, this, [this] { acEditUpdate(); });
  connect(ui->acAdd, &QAction::triggered, this, [this] { acEditExecute(QStringLiteral("acAdd")); });
  connect(ui->acEdit, &QAction::triggered, this, [this] { acEditExecute(QStringLiteral("acEdit")); });
  // The buttons go through the actions, so both routes reach acEditExecute with the same mode
  // name.
  connect(ui->btAdd, &QPushButton::clicked, ui->acAdd, &QAction::trigger);
  connect(ui->btEdit, &QPushButton::clicked, ui->acEdit, &QAction::trigger);
  connect(ui->sbCheck, &QToolButton::clicked, this, [this] { sbCheckClick(); });
  connect(ui->sbCancel, &QToolButton::clicked, this, [this] { sbCancelClick(); });
  connect(ui->btDelete, &QPushButton::clicked, this, [this] { btDeleteClick(); });
  connect(ui->SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(ui->SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
  connect(ui->btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
  new TypedDataGuard(this);
  acEditUpdate();
}

// Defined here because destroying the unique_ptr needs the complete Ui::TFormAuxConfig.
TFormAuxConfig::~TFormAuxConfig() = default;

void TFormAuxConfig::retranslateUi() {
  const QString title = ui->lAuxName->text();
  ui->retranslateUi(this);
  setWindowTitle(title);
}

std::optional<std::string> TFormAuxConfig::selectedEntry() const {
  const QListWidgetItem* item = ui->lbAuxTable->currentItem();
  // A current item need not be selected, so both are required before an entry counts as chosen.
  if (!item || !item->isSelected()) return std::nullopt;
  return item->text().toStdString();
}

std::optional<std::string> TFormAuxConfig::acceptedEntry() const {
  if (!accepted_) return std::nullopt;
  const std::vector<std::string> held = entries();
  // The accepted text may have been deleted or edited since, so it is returned only while some
  // entry still equals it.
  return std::ranges::find(held, *accepted_) != held.end() ? accepted_ : std::nullopt;
}

std::vector<std::string> TFormAuxConfig::entries() const {
  std::vector<std::string> result;
  for (int row = 0; row < ui->lbAuxTable->count(); ++row)
    result.push_back(ui->lbAuxTable->item(row)->text().toStdString());
  return result;
}

void TFormAuxConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (ui->lbAuxTable->count() > 0) ui->lbAuxTable->setCurrentRow(0);
  ui->lbAuxTable->setFocus();
  acEditUpdate();
}

// Browsing while the edit line is disabled, editing while it is enabled.
void TFormAuxConfig::acEditUpdate() {
  const bool browsing = !ui->edAuxItem->isEnabled();
  ui->acAdd->setEnabled(browsing);
  ui->acEdit->setEnabled(browsing);
  ui->btAdd->setEnabled(browsing);
  ui->btEdit->setEnabled(browsing);
  ui->btDelete->setEnabled(browsing);
  ui->sbCheck->setEnabled(!browsing);
  ui->sbCancel->setEnabled(!browsing);
  if (browsing) lbAuxTableClick();
}

void TFormAuxConfig::lbAuxTableClick() {
  // Without a selected entry the edit line keeps its text.
  if (const auto entry = selectedEntry()) ui->edAuxItem->setText(QString::fromStdString(*entry));
}

void TFormAuxConfig::acEditExecute(const QString& actionName) {
  editMode_ = actionName;
  if (editMode_ == QLatin1String("acAdd")) ui->edAuxItem->clear();
  // Enabled before setFocus, since a disabled widget cannot take the focus. For "acEdit" the line
  // still holds the text to be changed.
  ui->edAuxItem->setEnabled(true);
  ui->edAuxItem->setFocus();
  acEditUpdate();
}

// An added entry becomes the selected one, so that "Aceptar" offers it to the caller.
void TFormAuxConfig::sbCheckClick() {
  // Leaves editing mode before the list changes, because setCurrentRow below triggers
  // acEditUpdate. That call overwrites the edit line with the selected entry, so the typed text is
  // read beforehand.
  ui->edAuxItem->setEnabled(false);
  const QString text = ui->edAuxItem->text();
  accepted_ = text.toStdString();
  QListWidgetItem* selected = ui->lbAuxTable->currentItem();
  // An edit with no selected entry falls through to the other branch and is appended as new.
  if (editMode_ == QLatin1String("acEdit") && selected && selected->isSelected()) {
    selected->setText(text);
  } else {
    ui->lbAuxTable->addItem(text);
    ui->lbAuxTable->setCurrentRow(ui->lbAuxTable->count() - 1);
  }
  acEditUpdate();
}

void TFormAuxConfig::sbCancelClick() {
  ui->edAuxItem->setEnabled(false);
  // Back in browsing mode, this replaces the abandoned text with the selected entry, if there is
  // one.
  acEditUpdate();
}

void TFormAuxConfig::btDeleteClick() {
  if (!selectedEntry()) return;
  // takeItem hands the item's ownership to the caller, hence the delete.
  delete ui->lbAuxTable->takeItem(ui->lbAuxTable->currentRow());
  ui->lbAuxTable->setCurrentRow(-1);
  acEditUpdate();
}

void TFormAuxConfig::SpeedButton1Click() {
  moveSelected(-1);
}

void TFormAuxConfig::SpeedButton2Click() {
  moveSelected(1);
}

void TFormAuxConfig::moveSelected(int offset) {
  if (!selectedEntry()) return;
  const int row = ui->lbAuxTable->currentRow();
  const int target = row + offset;
  // A move past either end does nothing: with 3 rows, row 2 moved by 1 gives 3, which equals the
  // count.
  if (target < 0 || target >= ui->lbAuxTable->count()) return;
  QListWidgetItem* item = ui->lbAuxTable->takeItem(row);
  // The target holds in both directions although the removal shifts rows: moving A down in A, B, C
  // leaves B, C, and inserting at 1 gives B, A, C.
  ui->lbAuxTable->insertItem(target, item);
  ui->lbAuxTable->setCurrentRow(target);
}

// The caller's list becomes the edited entries; OK whether or not an entry is selected. A
// text still being typed is taken as the tick takes it; a blank one is dropped.
void TFormAuxConfig::btOKClick() {
  // A pending text must be settled before entries() is read below, or it would be missing from the
  // returned list.
  if (ui->edAuxItem->isEnabled()) {
    if (ui->edAuxItem->text().trimmed().isEmpty())
      sbCancelClick();
    else
      sbCheckClick();
  }
  *list_ = entries();
  // Called last, so the caller's list is already up to date when the dialog reports acceptance.
  accept();
}
