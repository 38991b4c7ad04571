// The risk-factor page: the list and the value and comment editors over its selected row.
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

#include "QtText.h"
#include "TFormStudyData.h"
#include "Translation.h"
#include "ui_TFormStudyData.h"

namespace {

constexpr int nameColumnWidth = 180;
constexpr int namePadding = 12;  // the cell's margins on both sides
constexpr int valueColumnWidth = 55;
constexpr int commentColumnWidth = 285;
constexpr int riskRowHeight = 22;

}  // namespace

// Must run before fillRiskRows, which takes the value texts from cbRisks.
void TFormStudyData::setUpRiskList() {
  QTableWidget* risks = ui->lvRisks;
  sizeRiskColumns();
  risks->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  risks->verticalHeader()->setDefaultSectionSize(riskRowHeight);
  // The value and comment editors float over the selected row's cells.
  cbRisks = new QComboBox(risks->viewport());
  cbRisks->setObjectName("cbRisks");
  // The position carries the meaning: an item's index is the factor's state plus one, so "?" at
  // index 0 stands for state -1. Reordering the items would change what is stored.
  cbRisks->addItems({"?", "", ""});
  // Both editors are children of the viewport, so the cell rectangles from visualItemRect can be
  // used as their positions without conversion.
  edComment = new QLineEdit(risks->viewport());
  edComment->setObjectName("edComment");
  edComment->setFrame(false);
  for (QWidget* editor : {static_cast<QWidget*>(cbRisks), static_cast<QWidget*>(edComment)}) {
    editor->installEventFilter(this);
    editor->hide();
  }
  risks->installEventFilter(this);
  connect(risks, &QTableWidget::itemSelectionChanged, this, [this] { lvRisksSelectItem(); });
  connect(risks->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { placeRiskEditors(); });
}

// Keeps its own copy and rebuilds the rows from it. Row n of the list and riskFactors[n] must stay
// the same factor, because the editors store by row number.
void TFormStudyData::setRiskFactors(const std::vector<RiskFactorData>& table) {
  riskFactors = table;
  fillRiskRows();
}

void TFormStudyData::getRiskFactors(std::vector<RiskFactorData>& table) const {
  table = riskFactors;
}

void TFormStudyData::fillRiskRows() {
  QTableWidget* list = ui->lvRisks;
  // Replacing the cells would otherwise report selection changes halfway through the filling. The
  // signal being blocked, lvRisksSelectItem is called by hand at the end.
  const QSignalBlocker blocker(list);
  list->clearContents();
  list->setRowCount(static_cast<int>(riskFactors.size()));
  for (int row = 0; row < list->rowCount(); ++row) {
    const RiskFactorData& factor = riskFactors[static_cast<size_t>(row)];
    // States -1, 0 and 1 give items 0, 1 and 2. A state outside that range, such as 2, gives item
    // 3 and therefore a blank cell.
    const int item = factor.state + 1;
    // The built-in names are translated beside the report's texts; a name of the user's stays.
    list->setItem(row, 0, new QTableWidgetItem(qs(i18n::dgettext("ErgoReport", factor.name))));
    list->setItem(
        row, 1,
        new QTableWidgetItem(item >= 0 && item < cbRisks->count() ? cbRisks->itemText(item) : QString()));
    list->setItem(row, 2, new QTableWidgetItem(qs(factor.comment)));
  }
  // Comes after the loop because the width is measured from the names now in the cells.
  sizeRiskColumns();
  lvRisksSelectItem();
}

// The name column as wide as the longest name in the dialog's language, 180 pixels at least.
void TFormStudyData::sizeRiskColumns() {
  QTableWidget* risks = ui->lvRisks;
  int nameWidth = nameColumnWidth;
  // With no rows the width stays 180. A name 200 pixels wide gives 200 + 12 = 212.
  for (int row = 0; row < risks->rowCount(); ++row)
    if (const QTableWidgetItem* name = risks->item(row, 0))
      nameWidth = std::max(nameWidth, risks->fontMetrics().horizontalAdvance(name->text()) + namePadding);
  risks->setColumnWidth(0, nameWidth);
  risks->setColumnWidth(1, valueColumnWidth);
  risks->setColumnWidth(2, commentColumnWidth);
  // The list is exactly as wide as its columns, a pixel beside each, the frame and the scroll bar.
  // With the narrowest name column that is 524 pixels before the frame and the bar.
  risks->setFixedWidth(1 + nameWidth + 1 + valueColumnWidth + 1 + commentColumnWidth + 1 +
                       2 * risks->frameWidth() + risks->verticalScrollBar()->sizeHint().width());
}

void TFormStudyData::lvRisksSelectItem() {
  QTableWidget* list = ui->lvRisks;
  const int row = list->currentRow();
  // The current row alone is not enough, because a row can stay current after its selection has
  // been cleared.
  const bool selected = row >= 0 && list->item(row, 1) && list->item(row, 1)->isSelected();
  cbRisks->setVisible(selected);
  edComment->setVisible(selected);
  if (!selected) return;
  // A text that matches no item gives -1. The box then shows no choice, and edCommentExit leaves
  // the factor's state alone.
  cbRisks->setCurrentIndex(cbRisks->findText(list->item(row, 1)->text()));
  // setText also clears the line's modified flag, so from here on the flag means that the user has
  // typed.
  edComment->setText(list->item(row, 2)->text());
  placeRiskEditors();
}

// Moves the editors without changing their content, so it can be called again after scrolling or
// resizing while something is being typed.
void TFormStudyData::placeRiskEditors() {
  QTableWidget* list = ui->lvRisks;
  const int row = list->currentRow();
  if (row < 0 || !list->item(row, 1)) return;
  const QRect value = list->visualItemRect(list->item(row, 1));
  const QRect comment = list->visualItemRect(list->item(row, 2));
  cbRisks->setGeometry(value.left(), value.top(), valueColumnWidth, riskRowHeight - 1);
  edComment->setGeometry(comment.left() + 2, comment.top() + 1, commentColumnWidth - 4, riskRowHeight - 2);
}

// Entering the list by keyboard with no current row selects the first one, which gives the editors
// a row to work on.
void TFormStudyData::lvRisksEnter() {
  QTableWidget* list = ui->lvRisks;
  if (list->currentRow() < 0 && list->rowCount() > 0) list->selectRow(0);
}

// OK stops being the default button while an editor has the focus, so Enter finishes the edit and
// does not close the dialog. The flag tells accept that an edit is still open.
void TFormStudyData::edCommentEnter() {
  editorActive = true;
  ui->btOK->setDefault(false);
  ui->btOK->setAutoDefault(false);
}

void TFormStudyData::edCommentExit(QObject* editor) {
  editorActive = false;
  // The button is restored before any of the early returns below, so it becomes the default again
  // even when there is nothing to store.
  ui->btOK->setAutoDefault(true);
  ui->btOK->setDefault(true);
  QTableWidget* list = ui->lvRisks;
  const int row = list->currentRow();
  if (row < 0 || row >= static_cast<int>(riskFactors.size())) return;
  RiskFactorData& factor = riskFactors[static_cast<size_t>(row)];
  if (editor == edComment) {
    // Merely passing through the field stores nothing. After an edit the flag is cleared, so a
    // second call for the same text does no work.
    if (!edComment->isModified()) return;
    edComment->setModified(false);
    list->item(row, 2)->setText(edComment->text());
    factor.comment = edComment->text().toStdString();
  } else if (editor == cbRisks && cbRisks->currentIndex() >= 0) {
    list->item(row, 1)->setText(cbRisks->currentText());
    // The reverse of the step in fillRiskRows: index 2 is stored as state 1, and index 0 as -1.
    factor.state = cbRisks->currentIndex() - 1;
  }
}

// Escape puts the cell's text back and clears the modified flag; Enter leaves the flag set. Both
// then move the focus to the list, and the focus-out that follows makes edCommentExit drop or
// store the text. Returning true keeps the key from the dialog.
bool TFormStudyData::edCommentKeyDown(int key) {
  if (key == Qt::Key_Escape) {
    const int row = ui->lvRisks->currentRow();
    if (row >= 0 && ui->lvRisks->item(row, 2)) edComment->setText(ui->lvRisks->item(row, 2)->text());
    edComment->setModified(false);
  }
  if (key != Qt::Key_Escape && key != Qt::Key_Return && key != Qt::Key_Enter) return false;
  ui->lvRisks->setFocus();
  return true;
}

// Focus and resize events are acted on and still passed along, so the widgets handle them as
// usual. Only the keys that end an edit are swallowed.
bool TFormStudyData::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->lvRisks && event->type() == QEvent::FocusIn) {
    lvRisksEnter();
  } else if (watched == ui->lvRisks && event->type() == QEvent::Resize) {
    placeRiskEditors();
  } else if (watched == cbRisks || watched == edComment) {
    if (event->type() == QEvent::FocusIn)
      edCommentEnter();
    else if (event->type() == QEvent::FocusOut)
      edCommentExit(watched);
    else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if (watched == edComment) return edCommentKeyDown(key);
      // Enter and Escape belong to the value box, not to the dialog's buttons.
      return key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter;
    }
  }
  return QDialog::eventFilter(watched, event);
}
