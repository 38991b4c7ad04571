#pragma once
// Asks before a dialog drops what the user typed. Escape and the window's close button ask
// "Se perderán los datos ingresados. ¿Cerrar sin guardarlos?" when something was typed since
// the dialog was shown (or since keep()): text typed into a field, or a choice, date, check,
// list or table item that differs from then. "No" keeps the dialog open as it is. A
// "Cancelar" button is a deliberate choice and is not asked about. Owned by the dialog.
#include <QObject>
#include <QString>

class QDialog;

class TypedDataGuard : public QObject {
 public:
  explicit TypedDataGuard(QDialog* dialog);

  // Takes the contents shown now as holding nothing typed: after the dialog stored what was
  // typed, or showed other stored data in the same showing.
  void keep();
  // Whether Escape and the close button ask (on by default).
  void setAsking(bool on);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString contents() const;
  // True when the dialog may close: nothing typed, or the user agrees to drop it.
  bool mayDrop();

  QDialog* dialog;
  QString kept;
  bool asking = true;
};
