#include "DecimalKeyFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

#include "WorkstationLocale.h"

QChar decimalKeyFilter(const QString& text, QChar key, QChar decimalSeparator) {
  if (decimalSeparator == QChar(',') && key == QChar('.')) key = ',';
  else if (decimalSeparator != QChar(',') && key == QChar(',')) key = '.';
  if (key == decimalSeparator && !text.contains(decimalSeparator)) return key;
  if (key == QChar(8) || (key >= QChar('0') && key <= QChar('9'))) return key;
  return QChar();
}

void DecimalKeyFilter::install(QObject* edit) { edit->installEventFilter(new DecimalKeyFilter(edit)); }

bool DecimalKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  auto* edit = qobject_cast<QLineEdit*>(watched);
  auto* key = static_cast<QKeyEvent*>(event);
  const QString typed = key->text();
  // Editing and navigation keys carry no text (or a control character) and pass as they are.
  if (!edit || typed.size() != 1 || typed.front().isNull() || key->key() == Qt::Key_Backspace ||
      (typed.front().unicode() < 32 && typed.front().unicode() != 8))
    return false;
  const QChar passed = decimalKeyFilter(edit->text(), typed.front(), workstationDecimalSeparator());
  if (passed.isNull()) return true;
  if (passed != typed.front()) {
    edit->insert(QString(passed));
    return true;
  }
  return false;
}
