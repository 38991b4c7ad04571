/*
 * Lets the user pick one study from a searchable, sortable list and hands back its id in
 * selectedStudyId. fillList reads the studies from the database into allStudies and sorts them;
 * filterList copies the matching ones into the model, so typing a search or clicking a header
 * works on memory alone. The selection alone decides whether ActionOK is enabled. choose and
 * choosePatient set up a refusal test or a caption for one modal run and clear it afterwards.
 */
#include "TFormOpenStudy.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMessageBox>

#include <algorithm>

#include "ActionButton.h"
#include "BusyCursor.h"
#include "CatalogueTranslator.h"
#include "ModalResult.h"
#include "QtText.h"
#include "TErgoDatabase.h"
#include "TFormStudyOrganizer.h"
#include "Translation.h"
#include "ui_TFormOpenStudy.h"

TFormOpenStudy* FormOpenStudy = nullptr;

namespace {

// "Tipo" wider than 70 pixels so that "TREADMILL" and "ERGOMETER" show whole.
const std::vector<int> columnWidths = {70, 120, 120, 120, 90, 75};

}  // namespace

TFormOpenStudy::TFormOpenStudy(QWidget* owner)
    : QDialog(owner),
      ui(std::make_unique<Ui::TFormOpenStudy>()),
      model(new StudyListModel({StudyListModel::Number, StudyListModel::Surname, StudyListModel::Name,
                                StudyListModel::Date, StudyListModel::Type, StudyListModel::Status},
                               this)) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  ui->listStudies->setModel(model);
  ui->listStudies->header()->setSectionsClickable(true);
  for (int column = 0; column < model->columnCount(); ++column)
    ui->listStudies->header()->resizeSection(column, columnWidths[column]);
  bindToAction(ui->btOK, ui->ActionOK);
  bindToAction(ui->btCancel, ui->ActionCancel);
  bindToAction(ui->btOrganizer, ui->ActionOrganizer);
  ui->edSearchFilter->installEventFilter(this);

  connect(ui->ActionOK, &QAction::triggered, this, [this] { ActionOKExecute(); });
  connect(ui->ActionCancel, &QAction::triggered, this, &QDialog::reject);
  connect(ui->ActionOrganizer, &QAction::triggered, this, [this] { ActionOrganizerExecute(); });
  connect(ui->btRestore, &QPushButton::clicked, this, [this] { btRestoreClick(); });
  connect(ui->btClearSearch, &QPushButton::clicked, this, [this] { btSearchClearClick(); });
  connect(ui->edSearchFilter, &QLineEdit::textChanged, this, [this] { edSearchFilterChange(); });
  connect(ui->listStudies, &QAbstractItemView::doubleClicked, this, [this] {
    // A double click does not pass through the action's own enabled check, so it is made here.
    if (ui->ActionOK->isEnabled()) ActionOKExecute();
  });
  connect(ui->listStudies->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { listStudiesColumnClick(column); });
  connect(ui->listStudies->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { ActionOKUpdate(); });
  // A model reset clears the selection without emitting selectionChanged, so the button would
  // otherwise keep its earlier state.
  connect(model, &QAbstractItemModel::modelReset, this, [this] { ActionOKUpdate(); });
  showMessage = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
  ActionOKUpdate();
}

TFormOpenStudy::~TFormOpenStudy() = default;

void TFormOpenStudy::retranslateUi() {
  ui->retranslateUi(this);
  model->retranslate();
}

void TFormOpenStudy::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (!event->spontaneous()) FormShow();
}

void TFormOpenStudy::FormShow() {
  retranslateUi();
  // Comes after retranslateUi, which puts the form's own texts back and would overwrite this
  // caption.
  if (title) setWindowTitle(qs(i18n::_(title)));
  {
    // Blocked so that clearing the text does not filter the old rows just before fillList reads
    // new ones.
    const QSignalBlocker quiet(ui->edSearchFilter);
    ui->edSearchFilter->clear();
  }
  fillList(QString());
  selectedStudyId = 0;
  ui->edSearchFilter->setFocus();
}

void TFormOpenStudy::fillList(const QString& search) {
  allStudies = StudyListModel::readStudies(*ergoDatabase, {});
  std::stable_sort(allStudies.begin(), allStudies.end(), [this](const StudyRow& a, const StudyRow& b) {
    return model->compare(a, b, sortColumn, sortDirection) < 0;
  });
  filterList(search);
}

void TFormOpenStudy::filterList(const QString& search) {
  // Both sides without accents and lowered, so "garcia" finds "García".
  const QString folded = StudyListModel::searchKey(search.trimmed());
  std::vector<StudyRow> shown;
  if (folded.isEmpty()) {
    shown = allStudies;
  } else {
    for (const StudyRow& row : allStudies)
      if (row.foldedSurname.contains(folded) || row.foldedName.contains(folded)) shown.push_back(row);
  }
  ui->listStudies->setUpdatesEnabled(false);
  ui->lbNoMatch->setVisible(!folded.isEmpty() && shown.empty());
  model->setRows(std::move(shown));
  fitStudyColumns(*ui->listStudies, columnWidths);
  ui->listStudies->setUpdatesEnabled(true);
}

void TFormOpenStudy::edSearchFilterChange() {
  filterList(ui->edSearchFilter->text());
  // A single match is selected at once, so it can be confirmed without going to the list.
  if (model->rowCount() == 1) selectRow(0);
}

void TFormOpenStudy::selectRow(int row) {
  // An empty list has no row 0 to select.
  if (row >= model->rowCount()) return;
  ui->listStudies->setCurrentIndex(model->index(row, 0));
  ui->listStudies->selectionModel()->select(model->index(row, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TFormOpenStudy::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->edSearchFilter && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
      ui->listStudies->setFocus();
      // Up and Down alike start at the first row, whatever was selected before.
      selectRow(0);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFormOpenStudy::btSearchClearClick() {
  {
    const QSignalBlocker quiet(ui->edSearchFilter);
    ui->edSearchFilter->clear();
  }
  fillList(QString());
  ui->listStudies->setFocus();
}

void TFormOpenStudy::listStudiesColumnClick(int column) {
  // A second click on the same column reverses it; another column keeps the direction in force.
  if (column == sortColumn)
    sortDirection = -sortDirection;
  else
    sortColumn = column;
  // Stable sorting keeps the earlier order among equal rows: after sorting by date, a click on
  // surname leaves each surname's studies in date order.
  std::stable_sort(allStudies.begin(), allStudies.end(), [this](const StudyRow& a, const StudyRow& b) {
    return model->compare(a, b, sortColumn, sortDirection) < 0;
  });
  filterList(ui->edSearchFilter->text());
}

void TFormOpenStudy::ActionOKUpdate() {
  ui->ActionOK->setEnabled(ui->listStudies->selectionModel()->hasSelection());
}

void TFormOpenStudy::ActionOKExecute() {
  accept();
}

void TFormOpenStudy::accept() {
  const QModelIndexList selected = ui->listStudies->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  // The selected row's position is an index into the model's rows, not into allStudies, which may
  // hold more.
  selectedStudyId = model->rows()[static_cast<size_t>(selected.front().row())].id;
  // A study the caller refuses keeps the dialog open for another choice. Without a refusal test,
  // as in choosePatient, the first choice is accepted.
  if (refused && refused(selectedStudyId)) {
    showMessage(
        QString::fromStdString(i18n::_("El estudio seleccionado ya se encuentra abierto en edición")));
    return;
  }
  QDialog::accept();
}

ModalResult TFormOpenStudy::choose(std::function<bool(int studyId)> refusal) {
  refused = std::move(refusal);
  const ModalResult result = showModal(*this);
  // Cleared so that a later run without a test, such as choosePatient, is not refused by this one.
  refused = nullptr;
  return result;
}

ModalResult TFormOpenStudy::choosePatient() {
  title = i18n::N_("Copiar el paciente de un estudio");
  const ModalResult result = showModal(*this);
  title = nullptr;
  return result;
}

void TFormOpenStudy::ActionOrganizerExecute() {
  if (FormStudyOrganizer) {
    FormStudyOrganizer->setIndexRebuild([this] { btRestoreClick(); });
    showModal(*FormStudyOrganizer);
  }
  // The studies are read again because the organizer may have changed them, and the search text
  // still applies.
  fillList(ui->edSearchFilter->text());
}

void TFormOpenStudy::btRestoreClick() {
  BusyCursor busy;
  // The list is emptied and painted at once, since the rebuilds below hold up the event loop and
  // the old rows would stay on screen.
  allStudies.clear();
  model->setRows({});
  ui->listStudies->repaint();
  ergoDatabase->rebuildStudyIndex();
  ergoDatabase->rebuildPatientIndex();
  fillList(ui->edSearchFilter->text());
}
