#include "TypedDataGuard.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QTreeWidget>

#include "QtText.h"
#include "Translation.h"

namespace {

// An editor over a list's or table's cell: what it commits is counted in the items.
bool overItems(const QWidget* widget, const QDialog* dialog) {
  for (const QWidget* above = widget->parentWidget(); above && above != dialog; above = above->parentWidget())
    if (qobject_cast<const QAbstractItemView*>(above)) return true;
  return false;
}

template <typename T>
QList<T*> fields(const QDialog* dialog) {
  QList<T*> found = dialog->findChildren<T*>();
  found.removeIf([dialog](const T* field) { return overItems(field, dialog); });
  return found;
}

void addItemTexts(const QAbstractItemModel& model, const QModelIndex& parent, QStringList& texts) {
  for (int row = 0; row < model.rowCount(parent); ++row) {
    for (int column = 0; column < model.columnCount(parent); ++column)
      texts << model.index(row, column, parent).data().toString();
    if (const QModelIndex first = model.index(row, 0, parent); model.hasChildren(first))
      addItemTexts(model, first, texts);
  }
}

}  // namespace

TypedDataGuard::TypedDataGuard(QDialog* dialog) : QObject(dialog), dialog(dialog) {
  dialog->installEventFilter(this);
}

void TypedDataGuard::keep() {
  kept = contents();
}

void TypedDataGuard::setAsking(bool on) {
  asking = on;
}

// A text field counts what the user typed into it since the dialog last set its text (its
// modified mark), so that a field showing the selected entry of a list is not taken for
// typing; choices, dates, checks and the items of lists and tables count as they differ from
// the showing. A combo's pop-up list is a list view, not one of the item widgets.
QString TypedDataGuard::contents() const {
  QStringList texts;
  const auto typed = [](bool modified, const QString& text) { return modified ? text : QString(); };
  for (const QLineEdit* edit : fields<QLineEdit>(dialog)) texts << typed(edit->isModified(), edit->text());
  for (const QPlainTextEdit* memo : fields<QPlainTextEdit>(dialog))
    texts << typed(memo->document()->isModified(), memo->toPlainText());
  for (const QTextEdit* memo : fields<QTextEdit>(dialog))
    texts << typed(memo->document()->isModified(), memo->toPlainText());
  for (const QComboBox* box : fields<QComboBox>(dialog)) texts << box->currentText();
  for (const QAbstractSpinBox* box : fields<QAbstractSpinBox>(dialog)) texts << box->text();
  for (const QAbstractButton* button : fields<QAbstractButton>(dialog))
    if (button->isCheckable()) texts << (button->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
  for (const QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
    if (qobject_cast<const QTableWidget*>(view) || qobject_cast<const QListWidget*>(view) ||
        qobject_cast<const QTreeWidget*>(view))
      addItemTexts(*view->model(), QModelIndex(), texts);
  return texts.join(QChar(0));
}

bool TypedDataGuard::mayDrop() {
  return !asking || contents() == kept ||
         QMessageBox::question(dialog, qs(i18n::_("Atención")),
                               qs(i18n::_("Se perderán los datos ingresados. ¿Cerrar sin guardarlos?")),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

// ShowToParent follows the Show event, so the dialog has filled its fields by then; a restore
// from minimised sends neither and keeps the contents it was shown with.
bool TypedDataGuard::eventFilter(QObject* watched, QEvent* event) {
  if (watched != dialog) return false;
  switch (event->type()) {
    case QEvent::ShowToParent:
      keep();
      return false;
    case QEvent::KeyPress:
      return static_cast<QKeyEvent*>(event)->matches(QKeySequence::Cancel) && !mayDrop();
    case QEvent::Close:
      if (!event->spontaneous() || mayDrop()) return false;
      event->ignore();
      return true;
    default:
      return false;
  }
}
