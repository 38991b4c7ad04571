#pragma once
// Results of the modal forms as the rest of the system reads them: OK = 1, Cancel = 2.
#include <QDialog>

enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Shows the dialog modally and maps QDialog's Accepted/Rejected to mrOk/mrCancel.
inline ModalResult showModal(QDialog& dialog) {
  return dialog.exec() == QDialog::Accepted ? mrOk : mrCancel;
}
