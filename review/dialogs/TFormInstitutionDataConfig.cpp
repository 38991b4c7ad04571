/*
 * Lets the user browse and edit the report headings, using the rows of the tree as the working
 * copy. A showing loads them from ergoDatabase->headings, the lower panel mirrors the current row,
 * and each accepted change goes from panel to row and then through storeList, which rebuilds the
 * whole vector from the rows and saves it. setEditing switches between browsing and editing and
 * enables the controls of one mode at a time. The row flagged as default also feeds the
 * institution settings, so a change to it has to reach both places.
 */
#include "TFormInstitutionDataConfig.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPixmap>
#include <QShowEvent>

#include <algorithm>

#include "CatalogueTranslator.h"
#include "QtText.h"
#include "TErgoDatabase.h"
#include "Translation.h"
#include "TypedDataGuard.h"
#include "ui_TFormInstitutionDataConfig.h"

TFormInstitutionDataConfig* FormInstitutionDataConfig = nullptr;

namespace {

// Columns of the list; the default flag is kept with the row, not shown.
enum Column {
  // The values index the tree's columns directly, so their order has to match the columns of the
  // form.
  NameColumn,
  DepartmentColumn,
  Data0Column,
  Data1Column,
  LogoColumn,
  SignColumn,
  PrintSignColumn
};
// Kept on the name column as the text "true" or "false", the form in which HeadingData holds it.
constexpr int selectedRole = Qt::UserRole;

std::string text(const QTreeWidgetItem* row, int column) {
  return row->text(column).toStdString();
}

void showDefault(QTreeWidgetItem* row) {
  QFont font = row->font(NameColumn);
  // A text other than exactly "true", an empty one included, counts as not default.
  font.setBold(row->data(NameColumn, selectedRole).toString() == QLatin1String("true"));
  for (int column = 0; column < row->columnCount(); ++column) row->setFont(column, font);
}

}  // namespace

TFormInstitutionDataConfig::TFormInstitutionDataConfig(QWidget* owner)
    : QDialog(owner),
      ui(std::make_unique<Ui::TFormInstitutionDataConfig>()),
      typing(new TypedDataGuard(this)) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  sizeColumns();

  connect(ui->lvHeadings, &QTreeWidget::currentItemChanged, this, [this] { lvHeadingsSelectItem(); });
  connect(ui->btAdd, &QAbstractButton::clicked, this, [this] { btAddClick(); });
  connect(ui->btEdit, &QAbstractButton::clicked, this, [this] { btEditClick(); });
  connect(ui->btDel, &QAbstractButton::clicked, this, [this] { btDelClick(); });
  connect(ui->btDefault, &QAbstractButton::clicked, this, [this] { btDefaultClick(); });
  connect(ui->btOK, &QAbstractButton::clicked, this, [this] { btOKClick(); });
  connect(ui->btCancel, &QAbstractButton::clicked, this, [this] { btCancelClick(); });
  connect(ui->Button1, &QAbstractButton::clicked, this, [this] { Button1Click(); });
  connect(ui->Button2, &QAbstractButton::clicked, this, [this] { Button2Click(); });
  connect(ui->btClose, &QAbstractButton::clicked, this, &QDialog::reject);
  setEditing(false);
}

TFormInstitutionDataConfig::~TFormInstitutionDataConfig() = default;

void TFormInstitutionDataConfig::retranslateUi() {
  ui->retranslateUi(this);
  sizeColumns();
}

// The four text columns 200 pixels wide, or as wide as their caption; the others 1 pixel.
void TFormInstitutionDataConfig::sizeColumns() {
  QHeaderView* header = ui->lvHeadings->header();
  for (int column : {NameColumn, DepartmentColumn, Data0Column, Data1Column})
    ui->lvHeadings->setColumnWidth(column, std::max(200, header->sectionSizeHint(column)));
  for (int column : {LogoColumn, SignColumn, PrintSignColumn}) ui->lvHeadings->setColumnWidth(column, 1);
}

void TFormInstitutionDataConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;  // a restore from minimised keeps what was typed
  ui->lvHeadings->clear();
  for (const HeadingData& heading : ergoDatabase->headings) {
    auto* row = new QTreeWidgetItem(ui->lvHeadings);
    row->setText(NameColumn, qs(heading.name));
    row->setText(DepartmentColumn, qs(heading.department));
    row->setText(Data0Column, qs(heading.data0));
    row->setText(Data1Column, qs(heading.data1));
    row->setText(LogoColumn, qs(heading.logo));
    row->setText(SignColumn, qs(heading.sign));
    row->setText(PrintSignColumn, qs(heading.printSign));
    row->setData(NameColumn, selectedRole, qs(heading.selected));
    showDefault(row);
  }
  if (QTreeWidgetItem* first = ui->lvHeadings->topLevelItem(0)) ui->lvHeadings->setCurrentItem(first);
  // Called directly because an empty list has no current row to announce, and the panel must then
  // be blanked.
  fillFromRow(ui->lvHeadings->currentItem());
  setEditing(false);
}

// Esc drops an edit while editing (asking first when something was typed) and closes the
// dialog while browsing.
void TFormInstitutionDataConfig::keyPressEvent(QKeyEvent* event) {
  if (editing && event->key() == Qt::Key_Escape) {
    // Escape is taken here before QDialog sees it, since its default is to reject the whole
    // dialog.
    btCancelClick();
    return;
  }
  QDialog::keyPressEvent(event);
}

// Browsing: the list and its tool bar; editing: the fields of the lower panel. The commands
// that act on a heading need a selected row. Only an edit holds typing not yet stored.
void TFormInstitutionDataConfig::setEditing(bool on) {
  editing = on;
  typing->keep();
  typing->setAsking(on);
  // Read afresh on each call, so callers change the rows or the current one before calling.
  const bool hasRow = ui->lvHeadings->currentItem() != nullptr;
  // With the list locked the current row cannot be changed by the user during an edit, which
  // btOKClick and btCancelClick rely on to find their row.
  ui->lvHeadings->setEnabled(!on);
  ui->btAdd->setEnabled(!on);
  ui->btEdit->setEnabled(!on && hasRow);
  ui->btDel->setEnabled(!on && hasRow);
  ui->btDefault->setEnabled(!on && hasRow);
  const std::initializer_list<QWidget*> fields = {ui->editInstitutionName,
                                                  ui->editDepartment,
                                                  ui->memoData,
                                                  ui->editLogo,
                                                  ui->Button1,
                                                  ui->editSign,
                                                  ui->Button2,
                                                  ui->cbSign,
                                                  ui->btOK,
                                                  ui->btCancel};
  for (QWidget* field : fields) field->setEnabled(on);
  // Enter confirms an edit; while browsing btOK gives up the default role.
  ui->btOK->setDefault(on);
  if (on)
    ui->editInstitutionName->setFocus();
  else
    ui->lvHeadings->setFocus();
}

void TFormInstitutionDataConfig::lvHeadingsSelectItem() {
  fillFromRow(ui->lvHeadings->currentItem());
  // Keeps the mode and refreshes the buttons that depend on a current row.
  setEditing(editing);
}

// The panel shows the row, or stays empty without one.
void TFormInstitutionDataConfig::fillFromRow(const QTreeWidgetItem* row) {
  ui->editInstitutionName->setText(row ? row->text(NameColumn) : QString());
  ui->editDepartment->setText(row ? row->text(DepartmentColumn) : QString());
  // The two data texts become two lines, which dataLine takes apart again when the row is written.
  ui->memoData->setPlainText(row ? row->text(Data0Column) + '\n' + row->text(Data1Column) : QString());
  ui->editLogo->setText(row ? row->text(LogoColumn) : QString());
  ui->editSign->setText(row ? row->text(SignColumn) : QString());
  ui->cbSign->setChecked(row && row->text(PrintSignColumn) == QLatin1String("1"));
  loadPreview(ui->imgLogo, ui->editLogo->text());
  loadPreview(ui->imgSign, ui->editSign->text());
}

void TFormInstitutionDataConfig::loadPreview(QLabel* preview, const QString& fileName) {
  QPixmap picture;
  // A missing or unreadable file leaves the pixmap null, which empties the preview instead of
  // keeping the last picture.
  if (!fileName.isEmpty() && QFileInfo::exists(fileName)) picture.load(fileName);
  preview->setPixmap(picture);
}

// Line 0 or 1 of the memo, empty when the memo has fewer lines.
QString TFormInstitutionDataConfig::dataLine(int line) const {
  const QStringList lines = ui->memoData->toPlainText().split('\n');
  return line < lines.size() ? lines[line] : QString();
}

// Blanks the panel for a new heading without touching the list. The current row stays selected, so
// a cancel can show it again.
void TFormInstitutionDataConfig::btAddClick() {
  ui->editInstitutionName->clear();
  ui->editDepartment->clear();
  ui->memoData->clear();
  ui->editLogo->clear();
  ui->editSign->clear();
  ui->cbSign->setChecked(false);
  loadPreview(ui->imgLogo, QString());
  loadPreview(ui->imgSign, QString());
  setEditing(true);
  // Tells btOKClick to append a row instead of overwriting the current one; btEditClick resets it.
  addingHeading = true;
}

void TFormInstitutionDataConfig::btEditClick() {
  if (!ui->lvHeadings->currentItem()) return;
  setEditing(true);
  addingHeading = false;
}

// The reverse of fillFromRow for the visible texts. The default flag is left alone, so editing a
// heading does not change whether it is the default.
void TFormInstitutionDataConfig::setRowFromPanel(QTreeWidgetItem* row) {
  row->setText(NameColumn, ui->editInstitutionName->text());
  row->setText(DepartmentColumn, ui->editDepartment->text());
  row->setText(Data0Column, dataLine(0));
  row->setText(Data1Column, dataLine(1));
  row->setText(LogoColumn, ui->editLogo->text());
  row->setText(SignColumn, ui->editSign->text());
  row->setText(PrintSignColumn, ui->cbSign->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// A change with no selected row is added as a new heading.
void TFormInstitutionDataConfig::btOKClick() {
  QTreeWidgetItem* row = ui->lvHeadings->currentItem();
  if (addingHeading || !row) {
    row = new QTreeWidgetItem(ui->lvHeadings);
    // A new heading never starts as the default; btDefaultClick is what makes it one.
    row->setData(NameColumn, selectedRole, QStringLiteral("false"));
    setRowFromPanel(row);
    showDefault(row);
    // The panel already holds this row's data, so the change of current row need not reload it
    // while the edit is still on.
    const QSignalBlocker blocker(ui->lvHeadings);
    ui->lvHeadings->setCurrentItem(row);
  } else {
    setRowFromPanel(row);
    // The settings hold a copy of the default heading, which would go stale if the edited row were
    // not written there too.
    if (row->data(NameColumn, selectedRole).toString() == QLatin1String("true")) writeDefaultSettings(row);
  }
  storeList();
  setEditing(false);
}

void TFormInstitutionDataConfig::btCancelClick() {
  // The current row still has its values from before the edit, so refilling from it discards what
  // was typed.
  fillFromRow(ui->lvHeadings->currentItem());
  setEditing(false);
}

void TFormInstitutionDataConfig::btDelClick() {
  QTreeWidgetItem* row = ui->lvHeadings->currentItem();
  if (!row) return;
  const auto answer =
      QMessageBox::question(this, qs(i18n::_("Atención")), qs(i18n::_("Desea eliminar este rótulo?")),
                            QMessageBox::Yes | QMessageBox::No);
  if (answer != QMessageBox::Yes) return;
  // Deleting the item also takes it out of the tree, so storeList no longer meets it.
  delete row;
  storeList();
  // Shows whichever row is current now, or blanks the panel after the last heading is gone.
  fillFromRow(ui->lvHeadings->currentItem());
  setEditing(false);
}

void TFormInstitutionDataConfig::btDefaultClick() {
  QTreeWidgetItem* selected = ui->lvHeadings->currentItem();
  if (!selected) return;
  // Each row is rewritten, which leaves exactly one with "true".
  for (int index = 0; index < ui->lvHeadings->topLevelItemCount(); ++index) {
    QTreeWidgetItem* row = ui->lvHeadings->topLevelItem(index);
    row->setData(NameColumn, selectedRole,
                 row == selected ? QStringLiteral("true") : QStringLiteral("false"));
    showDefault(row);
  }
  ui->lvHeadings->setFocus();
  writeDefaultSettings(selected);
  storeList();
}

// The settings the reports print in their heading, from the default heading's row.
void TFormInstitutionDataConfig::writeDefaultSettings(const QTreeWidgetItem* row) {
  ergoDatabase->setConfigString("institution/name", text(row, NameColumn));
  ergoDatabase->setConfigString("institution/department", text(row, DepartmentColumn));
  ergoDatabase->setConfigString("institution/data[0]", text(row, Data0Column));
  ergoDatabase->setConfigString("institution/data[1]", text(row, Data1Column));
  ergoDatabase->setConfigString("institution/logo", text(row, LogoColumn));
  ergoDatabase->setConfigString("institution/sign", text(row, SignColumn));
  ergoDatabase->setConfigBool("institution/printSign", row->text(PrintSignColumn) == QLatin1String("1"));
}

void TFormInstitutionDataConfig::storeList() {
  std::vector<HeadingData>& headings = ergoDatabase->headings;
  // Rebuilding in row order keeps the saved order equal to the one shown, and needs no matching of
  // rows to old entries.
  headings.clear();
  for (int index = 0; index < ui->lvHeadings->topLevelItemCount(); ++index) {
    const QTreeWidgetItem* row = ui->lvHeadings->topLevelItem(index);
    // The initialiser follows the member order of HeadingData, which differs from the column
    // order: logo, sign and printSign come before the two data texts.
    headings.push_back({text(row, NameColumn), text(row, DepartmentColumn), text(row, LogoColumn),
                        text(row, SignColumn), text(row, PrintSignColumn), text(row, Data0Column),
                        text(row, Data1Column),
                        row->data(NameColumn, selectedRole).toString().toStdString()});
  }
  ergoDatabase->saveHeadings();
}

void TFormInstitutionDataConfig::Button1Click() {
  choosePicture(ui->editLogo, ui->imgLogo);
}

void TFormInstitutionDataConfig::Button2Click() {
  choosePicture(ui->editSign, ui->imgSign);
}

void TFormInstitutionDataConfig::choosePicture(QLineEdit* edit, QLabel* preview) {
  QFileDialog OpenPictureDialog1(this);
  OpenPictureDialog1.setOption(QFileDialog::DontUseNativeDialog);
  OpenPictureDialog1.setFileMode(QFileDialog::ExistingFile);
  OpenPictureDialog1.setNameFilter(QStringLiteral("*.png *.jpg *.jpeg *.bmp *.gif"));
  if (QFileInfo::exists(edit->text())) OpenPictureDialog1.selectFile(edit->text());
  if (OpenPictureDialog1.exec() != QDialog::Accepted || OpenPictureDialog1.selectedFiles().isEmpty()) return;
  edit->setText(OpenPictureDialog1.selectedFiles().first());
  // setText clears the modified flag, so this has to come after it.
  edit->setModified(true);  // the user's choice, as if typed
  loadPreview(preview, edit->text());
}
