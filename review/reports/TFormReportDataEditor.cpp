/*
 * Fills a two-column grid with one row per report variable and writes the edited texts back to the
 * study's report data. A study must be set before exec, which throws otherwise; each showing then
 * rebuilds the grid through FormShow. The key list filled there is shared state: grid row i
 * belongs to keys[i], and typedText, printedNumber and accept rely on that pairing. On OK the two
 * predicted heart rates are compared first, and only then is anything stored and saved.
 */
#include "TFormReportDataEditor.h"

#include <QHeaderView>
#include <QMessageBox>

#include <algorithm>
#include <span>

#include "CatalogueTranslator.h"
#include "ErgoError.h"
#include "QtText.h"
#include "ReportFormat.h"
#include "TErgoReportData.h"
#include "TErgoResultSet.h"
#include "TErgoStudy.h"
#include "TValue.h"
#include "Translation.h"
#include "TypedDataGuard.h"
#include "ui_TFormReportDataEditor.h"

TFormReportDataEditor* FormReportDataEditor = nullptr;

namespace {

constexpr int labelColumnWidth = 300;
constexpr int textColumnWidth = 100;
constexpr int rowHeight = 18;

}  // namespace

TFormReportDataEditor::TFormReportDataEditor(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormReportDataEditor>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  ui->dataGrid->setColumnWidth(0, labelColumnWidth);
  ui->dataGrid->setColumnWidth(1, textColumnWidth);
  ui->dataGrid->verticalHeader()->setDefaultSectionSize(rowHeight);
  ui->dataGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ui->dataGrid->horizontalHeader()->setStretchLastSection(true);
  connect(ui->btOK, &QPushButton::clicked, this, &TFormReportDataEditor::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
  new TypedDataGuard(this);
}

TFormReportDataEditor::~TFormReportDataEditor() = default;

void TFormReportDataEditor::setReportData(TErgoStudy* reported) {
  study = reported;
}

void TFormReportDataEditor::retranslateUi() {
  ui->retranslateUi(this);
}

int TFormReportDataEditor::exec() {
  // Checked before the modal loop starts, because accept dereferences both pointers without
  // testing them.
  if (!study || !study->reportData) throw ErgoError(i18n::_(i18n::N_("reportData no fue asignado")));
  return QDialog::exec();
}

void TFormReportDataEditor::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The grid is refilled whenever the dialog is shown, so a cancelled edit leaves no trace in the
  // next showing.
  FormShow();
}

void TFormReportDataEditor::FormShow() {
  if (!study || !study->reportData) return;
  // The protocol type picks both arrays. Each key array and its label array must keep the same
  // order and length, since labels[row] is read with the index of rowKeys.
  const bool restingEcg = study->protocol->getType() == TErgoProtocol::ecg;
  const std::span<const char* const> rowKeys = restingEcg
                                                   ? std::span<const char* const>(restingEcgUserDataKeys)
                                                   : std::span<const char* const>(stressTestUserDataKeys);
  const std::span<const char* const> labels = restingEcg
                                                  ? std::span<const char* const>(restingEcgUserDataLabels)
                                                  : std::span<const char* const>(stressTestUserDataLabels);
  const TErgoReportData& data = *study->reportData;
  keys.clear();
  QTableWidget& grid = *ui->dataGrid;
  grid.setRowCount(0);
  for (std::size_t row = 0; row < rowKeys.size(); ++row) {
    const std::string key = rowKeys[row];
    keys.push_back(key);
    grid.setRowCount(static_cast<int>(row) + 1);
    auto* label = new QTableWidgetItem(qs(i18n::_(labels[row])));
    // Leaving out the editable flag keeps the label from being typed over; the item in column 1
    // keeps the default flags, which allow editing.
    label->setFlags(Qt::ItemIsEnabled);
    label->setBackground(palette().button());
    grid.setItem(static_cast<int>(row), 0, label);
    grid.setItem(static_cast<int>(row), 1,
                 new QTableWidgetItem(data.hasUserData(key) ? qs(data.getUserData(key)) : QString()));
  }
  // Long translated labels widen their column rather than being cut.
  grid.resizeColumnToContents(0);
  grid.setColumnWidth(0, std::max(grid.columnWidth(0), labelColumnWidth));
}

std::string TFormReportDataEditor::typedText(std::size_t row) const {
  // item() returns null for a cell that holds no item; that counts as an empty text.
  const QTableWidgetItem* item = ui->dataGrid->item(static_cast<int>(row), 1);
  return reportformat::trimmed(item ? item->text().toStdString() : std::string());
}

// The number the report would print for a key of the grid: the text typed, else the stored
// value; nullopt for a text that is no number, a value not stored (no age) or a key not shown.
std::optional<double> TFormReportDataEditor::printedNumber(const std::string& key) const {
  const auto row = std::find(keys.begin(), keys.end(), key);
  if (row == keys.end()) return std::nullopt;
  const std::string text = typedText(static_cast<std::size_t>(row - keys.begin()));
  if (!text.empty()) return reportformat::workstationNumber(text);
  // The cast gives null for a result that is no TValue, and a value of zero or less counts as not
  // stored.
  const auto* stored = dynamic_cast<const TValue*>(study->resultSet->getResult(key));
  return stored && stored->value > 0 ? std::optional<double>(stored->value) : std::nullopt;
}

void TFormReportDataEditor::accept() {
  const auto maximum = printedNumber("PREDICTED_MAX_BPM");
  const auto submaximum = printedNumber("PREDICTED_SUBMAX_BPM");
  // Both numbers are needed for the comparison, and a blank field takes part through its stored
  // value. With a maximum of 150 and a submaximum of 160 the dialog warns and stays open with
  // nothing written; equal values pass.
  if (maximum && submaximum && *submaximum > *maximum) {
    QMessageBox::warning(this, windowTitle(),
                         qs(i18n::_("La frecuencia cardíaca prevista submáxima no puede ser mayor que la "
                                    "máxima.")));
    return;
  }
  TErgoReportData& data = *study->reportData;
  for (std::size_t row = 0; row < keys.size(); ++row) {
    const std::string text = typedText(row);
    // The text was trimmed, so a field holding only blanks erases its entry too.
    if (text.empty())
      data.eraseUserData(keys[row]);
    else
      data.setUserData(keys[row], text);
  }
  data.save();
  QDialog::accept();
}
