#include "DecimalKeyFilter.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include <memory>

#include "WorkstationLocale.h"

QChar decimalKeyFilter(const QString& text, QChar key, QChar decimalSeparator) {
  if (decimalSeparator == QChar(',') && key == QChar('.'))
    key = ',';
  else if (decimalSeparator != QChar(',') && key == QChar(','))
    key = '.';
  if (key == decimalSeparator && !text.contains(decimalSeparator)) return key;
  if (key == QChar(8) || (key >= QChar('0') && key <= QChar('9'))) return key;
  return QChar();
}

void DecimalKeyFilter::install(QObject* edit) {
  edit->installEventFilter(new DecimalKeyFilter(edit));
}

QString decimalPaste(const QLineEdit& edit, const QString& pasted) {
  QString text = edit.text();
  if (edit.hasSelectedText()) text.remove(edit.selectionStart(), edit.selectedText().size());
  const QChar separator = workstationDecimalSeparator();
  QString passed;
  for (const QChar typed : pasted) {
    const QChar key = decimalKeyFilter(text + passed, typed, separator);
    if (!key.isNull() && key != QChar(8)) passed += key;
  }
  return passed;
}

namespace {

void pasteFiltered(QLineEdit& edit, QClipboard::Mode mode) {
  edit.insert(decimalPaste(edit, QGuiApplication::clipboard()->text(mode)));
}

// The edit's own context menu, its Paste (Qt's own text, in Qt's catalogue) filtered as a
// keyboard paste is.
void showContextMenu(QLineEdit& edit, const QContextMenuEvent& event) {
  static constexpr const char* qtPaste = "&Paste";
  const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
  for (QAction* action : menu->actions())
    if (action->text().startsWith(QLineEdit::tr(qtPaste))) {
      QObject::disconnect(action, &QAction::triggered, &edit, nullptr);
      QObject::connect(action, &QAction::triggered, &edit,
                       [&edit] { pasteFiltered(edit, QClipboard::Clipboard); });
    }
  menu->exec(event.globalPos());
}

}  // namespace

bool DecimalKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  auto* edit = qobject_cast<QLineEdit*>(watched);
  if (edit && !edit->isReadOnly() && event->type() == QEvent::ContextMenu) {
    showContextMenu(*edit, static_cast<QContextMenuEvent&>(*event));
    return true;
  }
  // The middle button pastes the selection of X11 where the edit was clicked.
  if (edit && !edit->isReadOnly() && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
      QGuiApplication::clipboard()->supportsSelection()) {
    edit->setCursorPosition(edit->cursorPositionAt(static_cast<QMouseEvent*>(event)->position().toPoint()));
    pasteFiltered(*edit, QClipboard::Selection);
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  for (const auto editing :
       {QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Undo})
    if (key->matches(editing)) return false;
  if (edit && key->matches(QKeySequence::Paste)) {
    pasteFiltered(*edit, QClipboard::Clipboard);
    return true;
  }
  const QString typed = key->text();
  // Navigation keys (arrows, Tab, Enter for the default button, Escape) carry no text or are
  // left to the dialog, and so are the two erasing keys (X11 sends Delete with the text
  // "\x7f"); other control characters are discarded.
  switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
      return false;
  }
  if (!edit || typed.size() != 1 || typed.front().isNull()) return false;
  const QChar passed = decimalKeyFilter(edit->text(), typed.front(), workstationDecimalSeparator());
  if (passed.isNull()) return true;
  if (passed != typed.front()) {
    edit->insert(QString(passed));
    return true;
  }
  return false;
}
