/*
 * Shows the studies of ergoDatabase in a StudyListModel and runs delete, save and restore on them.
 * Buttons and the context menu share the same actions, which selectionUpdate enables or disables.
 * Delete and save turn the selected rows into study numbers through the model and refuse to run
 * while one of those studies is open. Delete and restore end in refreshList, which reads the rows
 * anew, so row numbers taken earlier no longer hold. User questions and results pass through
 * prompts_.
 */
#include "TFormStudyOrganizer.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>

#include <algorithm>
#include <filesystem>
#include <set>

#include "ActionButton.h"
#include "BusyCursor.h"
#include "CatalogueTranslator.h"
#include "QtText.h"
#include "SaveFolder.h"
#include "TErgoDatabase.h"
#include "Translation.h"
#include "ui_TFormStudyOrganizer.h"

TFormStudyOrganizer* FormStudyOrganizer = nullptr;

namespace {

// One width per model column, in the order given to the model in the constructor: number, surname,
// name, date, status.
const std::vector<int> columnWidths = {70, 120, 120, 120, 80};

// The numbers of the studies and of the patients in the indexes.
struct IndexIds {
  std::set<int> studies;
  std::set<int> patients;

  // Walks both indexes from first to last and keeps only the numbers, so two of these objects
  // taken at different times can be compared.
  explicit IndexIds(TErgoDatabase& database) {
    StudyRecord study;
    for (bool more = database.firstStudy(study); more; more = database.nextStudy(study))
      studies.insert(study.id);
    PatientRecord patient;
    for (bool more = database.firstPatient(patient); more; more = database.nextPatient(patient))
      patients.insert(patient.id);
  }
};

// Removes the studies and patients added since `before`, with the studies' files.
void takeBack(TErgoDatabase& database, const IndexIds& before) {
  // What is in the new snapshot but not in the old one was added in between: with studies 1 and 2
  // before and 1, 2 and 5 now, only 5 is deleted. The loops run over the copied numbers, not over
  // the index that the deletions change.
  const IndexIds now(database);
  for (const int id : now.studies)
    if (!before.studies.contains(id)) database.deleteStudy(id);
  for (const int id : now.patients)
    if (!before.patients.contains(id)) database.deletePatient(id);
}

QString quoted(const QString& path) {
  return '"' + path + '"';
}

}  // namespace

TFormStudyOrganizer::TFormStudyOrganizer(QWidget* owner)
    : QDialog(owner),
      ui(std::make_unique<Ui::TFormStudyOrganizer>()),
      model(new StudyListModel({StudyListModel::Number, StudyListModel::Surname, StudyListModel::Name,
                                StudyListModel::Date, StudyListModel::Status},
                               this)) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  // The model must be set before the connection to selectionModel() below, because setModel gives
  // the view a new selection model.
  ui->listStudies->setModel(model);
  fitStudyColumns(*ui->listStudies, columnWidths);
  ui->listStudies->header()->setSectionsClickable(true);
  ui->listStudies->header()->setStretchLastSection(false);
  bindToAction(ui->btDelete, ui->ActionDelete);
  bindToAction(ui->btArchiveSave, ui->ActionArchiveSave);
  bindToAction(ui->btArchiveLoad, ui->ActionArchiveLoad);
  bindToAction(ui->btClose, ui->ActionClose);

  auto* popup = new QMenu(this);
  popup->setObjectName("PopupMenu1");
  popup->addAction(ui->ActionDelete);
  popup->addAction(ui->ActionArchiveSave);
  popup->addAction(ui->ActionArchiveLoad);
  // An item view reports the position in viewport coordinates, so the viewport, not the view, maps
  // it to the screen; the view's own origin would shift the menu by the header.
  connect(ui->listStudies, &QWidget::customContextMenuRequested, this,
          [this, popup](const QPoint& at) { popup->popup(ui->listStudies->viewport()->mapToGlobal(at)); });

  connect(ui->ActionClose, &QAction::triggered, this, &QDialog::reject);
  connect(ui->ActionDelete, &QAction::triggered, this, [this] { ActionDeleteExecute(); });
  connect(ui->ActionArchiveSave, &QAction::triggered, this, [this] { ActionArchiveSaveExecute(); });
  connect(ui->ActionArchiveLoad, &QAction::triggered, this, [this] { ActionArchiveLoadExecute(); });
  connect(ui->listStudies->header(), &QHeaderView::sectionClicked, this,
          [this](int column) { listStudiesColumnClick(column); });
  connect(ui->listStudies->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { selectionUpdate(); });
  // A model reset clears the selection without emitting selectionChanged, so without this
  // connection delete and save would stay enabled with nothing selected.
  connect(model, &QAbstractItemModel::modelReset, this, [this] { selectionUpdate(); });

  // Both lambdas capture the filter by value, since they outlive this constructor.
  const QString filter = qs(i18n::_("Estudios archivados (*.zip)"));
  prompts_.archiveToSave = [this, filter](const QString& proposed) {
    QFileDialog dialog(this, QString(), proposed, filter);
    dialog.setObjectName("SaveDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets .zip.
    dialog.setDefaultSuffix("zip");
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  prompts_.archiveToLoad = [this, filter] {
    QFileDialog dialog(this, QString(), QString(), filter);
    dialog.setObjectName("OpenDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("zip");
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  };
  prompts_.message = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
  // Only Yes counts as consent; closing the box by other means gives false and nothing is deleted.
  prompts_.confirm = [this](const QString& text, const QString& caption) {
    return QMessageBox::warning(this, caption, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  };
  // No signal has arrived yet, so the first state of the actions is set by hand.
  selectionUpdate();
}

TFormStudyOrganizer::~TFormStudyOrganizer() = default;

void TFormStudyOrganizer::retranslateUi() {
  ui->retranslateUi(this);
  model->retranslate();
}

void TFormStudyOrganizer::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

// The sort state is set without sorting: the rows stay in the order readStudies returned them. As
// column 0 counts as current, a first click on its heading already turns the direction to -1.
void TFormStudyOrganizer::FormShow() {
  refreshList();
  sortColumn = 0;
  sortDirection = 1;
  ui->listStudies->setFocus();
}

void TFormStudyOrganizer::refreshList() {
  model->setRows(StudyListModel::readStudies(*ergoDatabase, {.acquiredOnly = true, .missingName = "--"}));
  fitStudyColumns(*ui->listStudies, columnWidths);
}

void TFormStudyOrganizer::selectionUpdate() {
  const bool selected = ui->listStudies->selectionModel()->hasSelection();
  ui->ActionDelete->setEnabled(selected);
  ui->ActionArchiveSave->setEnabled(selected);
}

// The selection model lists rows in the order of its selection ranges, so they are sorted to
// follow the display. proposedArchiveName depends on this for which studies it names.
std::vector<int> TFormStudyOrganizer::selectedRows() const {
  std::vector<int> rows;
  for (const QModelIndex& index : ui->listStudies->selectionModel()->selectedRows())
    rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// False for an empty selection; one open study is enough to stop the whole delete or save.
bool TFormStudyOrganizer::anySelectedOpen() const {
  const std::vector<int> rows = selectedRows();
  return std::any_of(rows.begin(), rows.end(),
                     [this](int row) { return ergoDatabase->isStudyOpen(model->rows()[row].id); });
}

// A second click on the same heading reverses the order, while another heading keeps the current
// direction: after column 0 was turned to -1, a click on column 1 sorts that one with -1 too.
void TFormStudyOrganizer::listStudiesColumnClick(int column) {
  if (column == sortColumn)
    sortDirection = -sortDirection;
  else
    sortColumn = column;
  model->sortRows(sortColumn, sortDirection);
}

// Nothing is touched until the selection is known to be non-empty, no study in it is open and the
// user has confirmed. The indexes are rebuilt once after the last deletion, not per study, and
// before refreshList reads the rows again.
void TFormStudyOrganizer::ActionDeleteExecute() {
  const std::vector<int> rows = selectedRows();
  if (rows.empty()) return;
  if (anySelectedOpen()) {
    prompts_.message(qs(i18n::_(
        "El estudio seleccionado se encuentra abierto en edición.\nAntes de eliminarlo debe cerrar la "
        "ventana correspondiente.")));
    return;
  }
  // The plural question holds the number twice, so the same text is passed for both places.
  const std::string count = std::to_string(rows.size());
  const std::string question =
      rows.size() == 1
          ? i18n::_(
                "ATENCIÓN: se eliminará el ECG y todos los archivos asociados al estudio seleccionado. "
                "¿Desea eliminar este estudio?")
          : i18n::substitute(
                i18n::_("ATENCIÓN: se eliminarán los ECG y todos los archivos asociados a los %s "
                        "estudios seleccionados. ¿Desea eliminar estos %s estudios?"),
                {count, count});
  if (!prompts_.confirm(qs(question), qs(i18n::_("Atención")))) return;
  // The study numbers are taken from the model before the first deletion, so the loop that deletes
  // no longer depends on row positions.
  std::vector<int> ids;
  for (const int row : rows) ids.push_back(model->rows()[row].id);
  for (const int id : ids) ergoDatabase->deleteStudy(id);
  if (indexRebuild) {
    indexRebuild();
  } else {
    ergoDatabase->rebuildStudyIndex();
    ergoDatabase->rebuildPatientIndex();
  }
  refreshList();
  prompts_.message(qs(ids.size() == 1 ? i18n::_("Se eliminó el estudio seleccionado.")
                                      : i18n::substitute(i18n::_("Se eliminaron %s estudios."), {count})));
}

// Names at most three studies and marks the rest with a single "_etc". With five rows selected, k
// = 0, 1 and 2 each add a bracketed name and surname, k = 3 adds "_etc" and k = 4 adds nothing.
QString TFormStudyOrganizer::proposedArchiveName() const {
  QString name = qs(i18n::_("Archivo Ergometria"));
  int k = 0;
  for (const int row : selectedRows()) {
    const StudyRow& study = model->rows()[row];
    if (k < 3)
      name += "_[" + study.name + ' ' + study.surname + ']';
    else if (k == 3)
      name += "_etc";
    ++k;
  }
  return name + ".zip";
}

// Returns early, keeping the selection, when nothing is selected or a study is open. Past those
// checks the selection is cleared at the end whether the archive was saved, failed or was
// cancelled in the dialog.
void TFormStudyOrganizer::ActionArchiveSaveExecute() {
  const std::vector<int> rows = selectedRows();
  if (rows.empty()) return;
  if (anySelectedOpen()) {
    prompts_.message(
        qs(i18n::_("El estudio seleccionado se encuentra abierto en edición, ciérrelo y vuelva a intentar")));
    return;
  }
  std::vector<std::string> ids;
  for (const int row : rows) ids.push_back(std::to_string(model->rows()[row].id));
  const QString chosen = prompts_.archiveToSave(save_folder::proposed(proposedArchiveName()));
  if (!chosen.isEmpty()) {
    // Written beside the target and moved over it once whole, so a failure leaves any
    // earlier file of that name as it was.
    const std::filesystem::path target = chosen.toStdString();
    // The suffix is appended to the full name, so x.zip is written as x.zip.partial in the same
    // folder and the final rename needs no copy between volumes.
    const std::filesystem::path partial = target.string() + ".partial";
    QString failure;
    {
      BusyCursor busy;
      try {
        // Clears a leftover of an interrupted save; a file that does not exist is no error here.
        std::filesystem::remove(partial);
        ergoDatabase->exportStudies(ids, partial.string());
        // Replaces an existing target. It is reached only when exportStudies returned without
        // throwing.
        std::filesystem::rename(partial, target);
      } catch (const std::exception& error) {
        // The partial file is the user's chosen one while it is written.
        failure =
            qs(i18n::_("Error al guardar estudio en archivo: ")) + quoted(chosen) + ": " +
            QString::fromStdString(error.what()).replace(QString::fromStdString(partial.string()), chosen);
      } catch (...) {
        failure = qs(i18n::_("Error no especificado al guardar estudio en archivo")) + ' ' + quoted(chosen);
      }
      if (!failure.isEmpty()) {
        // With an error_code, remove does not throw, so a failed clean-up cannot take the place of
        // the failure to be reported.
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
      }
    }
    // The folder is remembered only after a successful save.
    if (failure.isEmpty()) save_folder::remember(chosen);
    if (failure.isEmpty())
      prompts_.message(
          qs(ids.size() == 1
                 ? i18n::substitute(i18n::_("El estudio se guardó en el archivo %s"), {chosen.toStdString()})
                 : i18n::substitute(i18n::_("Los %s estudios se guardaron en el archivo %s"),
                                    {std::to_string(ids.size()), chosen.toStdString()})));
    else
      prompts_.message(failure);
  }
  ui->listStudies->clearSelection();
}

// Cancelling leaves everything as it is. Otherwise the import runs under the busy cursor, its
// result is collected in outcome, and the message is shown once the cursor's block has ended.
void TFormStudyOrganizer::ActionArchiveLoadExecute() {
  const QString chosen = prompts_.archiveToLoad();
  if (chosen.isEmpty()) return;
  QString outcome;
  {
    BusyCursor busy;
    // Taken before the import starts, because takeBack can tell the added studies and patients
    // only by comparing with this state.
    const IndexIds before(*ergoDatabase);
    try {
      const TErgoDatabase::ArchiveImport imported = ergoDatabase->importArchive(chosen.toStdString());
      QStringList numbers;
      for (const int id : imported.numbers) numbers << QString::number(id);
      // One number, several or none each get their own text. None is worded as an error but is not
      // an exception, so takeBack does not run.
      if (numbers.size() == 1)
        outcome = qs(i18n::_("Estudio recuperado con el número ")) + numbers.front();
      else if (numbers.size() > 1)
        outcome = qs(i18n::substitute(i18n::_("Estudios recuperados con los números %s"),
                                      {numbers.join(", ").toStdString()}));
      else  // the archive held no study document that reads
        outcome = qs(i18n::_("Error al cargar estudio de archivo: ")) + quoted(chosen) + ": " +
                  qs(i18n::_("el archivo no contiene ningún estudio legible"));
      // Items left out are appended to whichever text was chosen above, so a partly restored
      // archive reports both its new numbers and what is missing.
      if (!imported.leftOut.empty()) {
        outcome += "\n\n" + qs(i18n::_("No se recuperó del archivo:"));
        for (const std::string& line : imported.leftOut) outcome += "\n" + qs(line);
      }
    } catch (const std::exception& error) {
      // An exception may come after some studies were already registered; these are removed before
      // the error is worded.
      takeBack(*ergoDatabase, before);
      outcome = qs(i18n::_("Error al cargar estudio de archivo: ")) + quoted(chosen) + ": " +
                QString::fromStdString(error.what());
    } catch (...) {
      takeBack(*ergoDatabase, before);
      outcome = qs(i18n::_("Error no especificado al cargar estudio de archivo")) + ' ' + quoted(chosen);
    }
  }
  prompts_.message(outcome);
  // Runs after success and failure alike, so the list matches the database in both cases.
  refreshList();
}
