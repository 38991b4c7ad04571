/*
 * Scans a folder into the list and hands the selected rows to the database one by one. Each
 * showing runs showEvent, FormShow and scanFolder; the search button reaches the same scanFolder
 * with a newly chosen folder. scanFolder leaves its result in folder, passedOver and scanFailure:
 * btImportClick builds its file masks from folder, and showPassedOver words the other two, again
 * after a change of language. Questions and messages go through prompts_, so the button handlers
 * run without opening a dialog box themselves.
 */
#include "TFormImport.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QMessageBox>

#include "BusyCursor.h"
#include "CatalogueTranslator.h"
#include "ErgoError.h"
#include "IniSettings.h"
#include "ModalResult.h"
#include "QtText.h"
#include "TErgoDatabase.h"
#include "Translation.h"
#include "WorkstationLocale.h"
#include "ui_TFormImport.h"

TFormImport* FormImport = nullptr;

namespace {

const char* const lastLocationKey = "LastLocation";
// The date column is wider than its caption needs so that a 12-hour time fits.
const int columnWidths[] = {100, 160, 150};
// The file's own name, byte for byte, beside its shown caption.
constexpr int fileNameRole = Qt::UserRole;

QString shownPath(const std::filesystem::path& path) {
  return QString::fromStdString(path.string());
}

QString dateText(const RecordingScan::DateTime& when) {
  const QDateTime dateTime(QDate(when.year, when.month, when.day),
                           QTime(when.hour, when.minute, when.second));
  return QLocale().toString(dateTime, workstationShortDateFormat() + ' ' + workstationShortTimeFormat());
}

// The detail is worked into the text for an unreadable file and for an invalid date; a damaged
// header has a fixed text. The empty string after the switch covers a value outside the three
// cases.
QString reasonText(const RecordingScan::PassedOver& file) {
  switch (file.reason) {
    case RecordingScan::Reason::unreadable:
      return qs(i18n::substitute(i18n::_("no se pudo leer: %s"), {file.detail}));
    case RecordingScan::Reason::damagedHeader:
      return qs(i18n::_("cabecera dañada"));
    case RecordingScan::Reason::invalidDate:
      return qs(i18n::substitute(i18n::_("fecha de grabación no válida: %s"), {file.detail}));
  }
  return {};
}

}  // namespace

TFormImport::TFormImport(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TFormImport>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  for (int column = 0; column < 3; ++column)
    ui->fileList->header()->resizeSection(column, columnWidths[column]);
  // Without stretching, the last column keeps its 150 pixels when the window grows.
  ui->fileList->header()->setStretchLastSection(false);
  ui->fileList->header()->setSectionsMovable(false);

  connect(ui->btSearch, &QPushButton::clicked, this, [this] { btSearchClick(); });
  connect(ui->btImport, &QPushButton::clicked, this, [this] { btImportClick(); });
  connect(ui->btClose, &QPushButton::clicked, this, &QDialog::reject);
  connect(ui->fileList, &QTreeWidget::itemDoubleClicked, this, [this] { btImportClick(); });

  // getExistingDirectory returns an empty string when the user cancels, which btSearchClick takes
  // as no choice.
  prompts_.folder = [this](const QString& start) {
    return QFileDialog::getExistingDirectory(
        this, qs(i18n::_("Seleccione la carpeta con las grabaciones de Ondrelix Ergometria")), start);
  };
  prompts_.message = [this](const QString& text) { QMessageBox::information(this, windowTitle(), text); };
}

TFormImport::~TFormImport() = default;

// The form's own retranslateUi can overwrite the label with its design text, so the folder path is
// saved before and put back after. The omitted-files text is built in code, so showPassedOver has
// to word it again.
void TFormImport::retranslateUi() {
  const QString shown = ui->labelImportDir->text();
  ui->retranslateUi(this);
  ui->labelImportDir->setText(shown);
  showPassedOver();
}

void TFormImport::execute() {
  showModal(*this);
}

void TFormImport::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TFormImport::FormShow() {
  // A missing setting and one stored empty both lead to the home folder.
  const std::string stored =
      IniSettings(IniSettings::fileForKey(registryKey)).read(settingsSection, lastLocationKey).value_or("");
  scanFolder(stored.empty() ? QDir::homePath().toStdString() : stored);
}

// The previous results are cleared before the folder is read, so when RecordingScan cannot be
// built the list stays empty and only scanFailure is shown.
void TFormImport::scanFolder(const std::filesystem::path& scanned) {
  BusyCursor busy;
  folder = scanned;
  ui->labelImportDir->setText(shownPath(folder));
  ui->labelImportDir->setToolTip(shownPath(folder));
  ui->fileList->clear();
  passedOver.clear();
  scanFailure.clear();
  try {
    const RecordingScan scan(folder);
    for (const RecordingScan::Found& found : scan.found()) {
      auto* item = new QTreeWidgetItem(
          {qs(found.fileName), qs(found.patient), found.recorded ? dateText(*found.recorded) : QString()});
      // The shown text has gone through qs; btImportClick needs the unconverted name to form the
      // path on disk.
      item->setData(0, fileNameRole, QByteArray::fromStdString(found.fileName));
      ui->fileList->addTopLevelItem(item);
    }
    passedOver = scan.passedOver();
  } catch (const ErgoError& error) {
    scanFailure = qs(error.what());
  }
  showPassedOver();
}

// A scan failure takes the place of the omitted files. Otherwise the label gets the names alone
// and the tooltip one line per file with its reason; with nothing omitted both become empty, which
// erases what an earlier scan left.
void TFormImport::showPassedOver() {
  if (!scanFailure.isEmpty()) {
    ui->labelPassedOver->setText(scanFailure);
    ui->labelPassedOver->setToolTip(scanFailure);
    return;
  }
  QStringList names;
  QStringList lines;
  for (const RecordingScan::PassedOver& file : passedOver) {
    names << qs(file.fileName);
    lines << qs(file.fileName) + ": " + reasonText(file);
  }
  ui->labelPassedOver->setText(names.isEmpty() ? QString()
                                               : qs(i18n::substitute(i18n::_("Archivos omitidos: %s"),
                                                                     {names.join(", ").toStdString()})));
  ui->labelPassedOver->setToolTip(lines.join('\n'));
}

void TFormImport::btSearchClick() {
  const QString chosen = prompts_.folder(shownPath(folder));
  if (chosen.isEmpty()) return;
  // The scan comes before the write: if the setting cannot be stored the user is told, but the
  // chosen folder is already listed and can be imported from.
  scanFolder(chosen.toStdString());
  try {
    IniSettings(IniSettings::fileForKey(registryKey))
        .write(settingsSection, lastLocationKey, chosen.toStdString());
  } catch (const ErgoError& error) {
    prompts_.message(qs(error.what()));
  }
}

// id leaves 0 only when importStudyFiles returns, so an exception and a returned 0 both give
// false. A returned 0 shows no message here; btImportClick names the file in its closing message.
bool TFormImport::importFiles(const std::filesystem::path& mask) {
  QString failure;
  int id = 0;
  {
    // The inner block ends the busy cursor before the message opens.
    BusyCursor busy;
    try {
      id = ergoDatabase->importStudyFiles(mask.string());
    } catch (const std::exception& error) {
      failure = qs(i18n::_("Error al cargar estudio de archivo: ")) + qs(error.what());
    } catch (...) {
      failure = qs(i18n::_("Error no especificado al cargar estudio de archivo"));
    }
  }
  if (!failure.isEmpty()) prompts_.message(failure);
  return id != 0;
}

void TFormImport::btImportClick() {
  // The rows are collected first because the import loop deselects them as it goes.
  std::vector<QTreeWidgetItem*> selected;
  for (int row = 0; row < ui->fileList->topLevelItemCount(); ++row)
    if (ui->fileList->topLevelItem(row)->isSelected()) selected.push_back(ui->fileList->topLevelItem(row));
  if (selected.empty()) return;
  QStringList notImported;
  for (QTreeWidgetItem* item : selected) {
    std::filesystem::path mask = folder / item->data(0, fileNameRole).toByteArray().toStdString();
    // Only the last extension is replaced: a row named 0012.abc gives the mask 0012.* in the shown
    // folder.
    mask.replace_extension(".*");
    if (!importFiles(mask)) notImported << item->text(0);
    item->setSelected(false);
  }
  // Both sizes are made int before subtracting; 5 selected with 2 not imported gives 3.
  const int imported = static_cast<int>(selected.size()) - static_cast<int>(notImported.size());
  if (notImported.isEmpty())
    prompts_.message(qs(i18n::_("Los estudios han sido importados")));
  else
    prompts_.message(qs(i18n::substitute(
        i18n::_("Se importaron %s de %s estudios. No se importaron: %s"),
        {std::to_string(imported), std::to_string(selected.size()), notImported.join(", ").toStdString()})));
  ui->fileList->setFocus();
}
