/*
 * Shows the patients of the database as rows of id, surname, name and hospital ID, and lets the
 * user pick, add, change or delete one. Each showing rebuilds the rows through fillList(), and so
 * does each command that changes the database. The commands take the patient's id from column 0 of
 * the selected row, and updateActions() enables OK, edit and delete only while a row is selected.
 * New and edit pass the record through the shared FormPatientData dialog, whose mode must be set
 * before it is shown.
 */
#include "TFormPatientList.h"

#include <QCollator>
#include <QLocale>
#include <QMessageBox>
#include <QShowEvent>

#include <algorithm>
#include <utility>
#include <vector>

#include "CatalogueTranslator.h"
#include "ModalResult.h"
#include "QtText.h"
#include "RecordText.h"
#include "TErgoDatabase.h"
#include "TFormPatientData.h"
#include "Translation.h"
#include "ui_TFormPatientList.h"

TFormPatientList* FormPatientList = nullptr;

namespace {

// Works out each row's key once, before sorting, instead of at every comparison, which matters for
// costly collation keys. The sort is stable: rows with equal keys keep their present order, so
// sorting by name and then by surname leaves equal surnames ordered by name.
template <typename Key, typename Less>
QList<QTreeWidgetItem*> sortedRows(const QList<QTreeWidgetItem*>& rows, Key key, Less less) {
  std::vector<std::pair<decltype(key(rows.front())), QTreeWidgetItem*>> keyed;
  keyed.reserve(static_cast<size_t>(rows.size()));
  for (QTreeWidgetItem* row : rows) keyed.emplace_back(key(row), row);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [&less](const auto& a, const auto& b) { return less(a.first, b.first); });
  QList<QTreeWidgetItem*> sorted;
  sorted.reserve(rows.size());
  for (const auto& entry : keyed) sorted.append(entry.second);
  return sorted;
}

}  // namespace

TFormPatientList::TFormPatientList(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormPatientList>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  for (int column = 1; column < 4; ++column) ui->listPatients->setColumnWidth(column, 100);
  ui->listPatients->header()->setSectionsClickable(true);
  const std::pair<QPushButton*, QAction*> bound[] = {{ui->btOK, ui->ActionOK},
                                                     {ui->btCancel, ui->ActionCancel},
                                                     {ui->btNew, ui->ActionNew},
                                                     {ui->btEdit, ui->ActionEdit},
                                                     {ui->btDelete, ui->ActionDelete}};
  // Each button only triggers its action and follows the action's enabled state, so code elsewhere
  // needs to enable or disable the action alone.
  for (const auto& [button, action] : bound) {
    connect(button, &QPushButton::clicked, action, &QAction::trigger);
    connect(action, &QAction::enabledChanged, button, &QPushButton::setEnabled);
  }
  connect(ui->ActionOK, &QAction::triggered, this, [this] { ActionOKExecute(); });
  connect(ui->ActionCancel, &QAction::triggered, this, &QDialog::reject);
  connect(ui->ActionNew, &QAction::triggered, this, [this] { ActionNewExecute(); });
  connect(ui->ActionEdit, &QAction::triggered, this, [this] { ActionEditExecute(); });
  connect(ui->ActionDelete, &QAction::triggered, this, [this] { ActionDeleteExecute(); });
  connect(ui->listPatients, &QTreeWidget::itemSelectionChanged, this, [this] { updateActions(); });
  connect(ui->listPatients, &QTreeWidget::itemDoubleClicked, this, [this] { ActionOKExecute(); });
  connect(ui->listPatients->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { listPatientsColumnClick(column); });
  // Must follow the connections above, because the buttons learn of a disabled action only through
  // enabledChanged.
  updateActions();
}

TFormPatientList::~TFormPatientList() = default;

void TFormPatientList::retranslateUi() {
  ui->retranslateUi(this);
}

void TFormPatientList::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only a show made by the program refills the list; a restore by the window system keeps the
  // rows and the selection.
  if (event->spontaneous()) return;
  fillList();
  ui->listPatients->setFocus();
}

void TFormPatientList::fillList() {
  QTreeWidget* list = ui->listPatients;
  list->clear();
  if (!ergoDatabase) return;
  QList<QTreeWidgetItem*> rows;
  PatientRecord patient;
  // One record is reused for the whole walk, so each row takes its own texts before the next
  // patient is read. With no patients the loop adds nothing.
  for (bool more = ergoDatabase->firstPatient(patient); more; more = ergoDatabase->nextPatient(patient))
    rows.append(new QTreeWidgetItem(QStringList{QString::number(patient.id), fromRecord(patient.surname),
                                                fromRecord(patient.name), fromRecord(patient.hospitalID)}));
  list->addTopLevelItems(rows);
  updateActions();
}

void TFormPatientList::listPatientsColumnClick(int column) {
  if (column < 0 || column >= ui->listPatients->columnCount()) return;
  sortColumn = column;
  QTreeWidget* list = ui->listPatients;
  // Remembered before the rows are detached, so that the same patient can be made current again
  // after the sort.
  QTreeWidgetItem* current = list->currentItem();
  // takeChildren() detaches the rows without deleting them; until addTopLevelItems() hands them
  // back, nothing else owns them, so no return may come in between unless the list is empty.
  const QList<QTreeWidgetItem*> rows = list->invisibleRootItem()->takeChildren();
  if (rows.isEmpty()) return;
  QList<QTreeWidgetItem*> sorted;
  if (column == 0) {
    // Compared as numbers, since as text "10" would come before "9".
    sorted = sortedRows(
        rows, [](QTreeWidgetItem* row) { return row->text(0).toLongLong(); },
        [](long long a, long long b) { return a < b; });
  } else {
    const QLocale locale;
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    sorted = sortedRows(
        rows, [&](QTreeWidgetItem* row) { return collator.sortKey(locale.toLower(row->text(column))); },
        [](const QCollatorSortKey& a, const QCollatorSortKey& b) { return a.compare(b) < 0; });
  }
  list->addTopLevelItems(sorted);
  if (current) {
    list->setCurrentItem(current);
    list->scrollToItem(current);
  }
}

// Gives -1 when there is no current row or when the current row is not selected; a row can be
// current without being selected.
int TFormPatientList::selectedRowId() const {
  const QTreeWidgetItem* row = ui->listPatients->currentItem();
  return row && row->isSelected() ? row->text(0).toInt() : -1;
}

void TFormPatientList::updateActions() {
  const bool selected = selectedRowId() >= 0;
  ui->ActionOK->setEnabled(selected);
  ui->ActionEdit->setEnabled(selected);
  ui->ActionDelete->setEnabled(selected);
}

// Checks the selection itself because a double click calls it directly, past the enabled state of
// ActionOK. The members are filled before accept(), so they are ready when the modal call returns.
void TFormPatientList::ActionOKExecute() {
  const QTreeWidgetItem* row = ui->listPatients->currentItem();
  if (!row || !row->isSelected()) return;
  selectedPatientId = row->text(0).toInt();
  selectedSurname = row->text(1).toStdString();
  selectedName = row->text(2).toStdString();
  selectedHospitalID = row->text(3).toStdString();
  accept();
}

void TFormPatientList::ActionNewExecute() {
  if (!FormPatientData || !ergoDatabase) return;
  FormPatientData->newPatientMode = true;
  // In new-patient mode the dialog ignores whatever patientRecord still holds from an earlier use.
  if (showModal(*FormPatientData) != mrOk) return;
  ergoDatabase->addPatient(FormPatientData->patientRecord);
  fillList();
}

void TFormPatientList::ActionEditExecute() {
  const QTreeWidgetItem* row = ui->listPatients->currentItem();
  if (!FormPatientData || !ergoDatabase || !row || !row->isSelected()) return;
  const int id = row->text(0).toInt();
  PatientRecord stored;
  // The row holds only four of the fields, so the full record is read by id; a patient no longer
  // found ends the command without a message.
  if (!ergoDatabase->findPatient(id, stored)) return;
  FormPatientData->patientRecord = stored;
  FormPatientData->newPatientMode = false;
  if (showModal(*FormPatientData) != mrOk) return;
  ergoDatabase->updatePatient(FormPatientData->patientRecord);
  fillList();
}

void TFormPatientList::ActionDeleteExecute() {
  const QTreeWidgetItem* row = ui->listPatients->currentItem();
  if (!ergoDatabase || !row || !row->isSelected()) return;
  // The id is copied out of the row first, so nothing depends on the row once the question has
  // been shown.
  const int id = row->text(0).toInt();
  const auto answer = QMessageBox::question(
      this, qs(i18n::_("Atención")),
      qs(i18n::_("ATENCIÓN: se eliminarán los datos del paciente seleccionado. Sólo se recomienda hacer "
                 "esto si el paciente no tiene estudios asociados. ¿Desea eliminar los datos del "
                 "paciente?")),
      QMessageBox::Yes | QMessageBox::No);
  if (answer != QMessageBox::Yes) return;
  ergoDatabase->deletePatient(id);
  fillList();
}
