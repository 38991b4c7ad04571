#pragma once
// The key filter of decimal fields: the other separator becomes the workstation's, one
// separator per text, digits and backspace; anything else is discarded. Selecting all,
// copying, cutting and undoing pass, and a paste (keys, context menu or middle button) keeps
// what the filter lets through.
#include <QChar>
#include <QObject>
#include <QString>

// The key to let through, or a null QChar to discard it.
QChar decimalKeyFilter(const QString& text, QChar key, QChar decimalSeparator);

class QLineEdit;

// The pasted text as decimalKeyFilter lets it through key by key in place of the edit's
// selection.
QString decimalPaste(const QLineEdit& edit, const QString& pasted);

// Applies decimalKeyFilter to the key presses of a QLineEdit it is installed on.
class DecimalKeyFilter : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  // Installs a filter owned by the edit.
  static void install(QObject* edit);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};
