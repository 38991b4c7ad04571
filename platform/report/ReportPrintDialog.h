#pragma once
// The print dialog of reports: Qt's own, whose "Pages" field it reads before Qt checks it.
// Qt 6.4 checks the printer's page ranges before it has set them from that field, so it
// refused every page list ("3", "7,9", "7-9") with an untranslated message. Its texts are
// Qt's catalogue's in the user's language; the few that catalogue lacks are the program's.
#include <QPrintDialog>

class ReportPrintDialog : public QPrintDialog {
 public:
  ReportPrintDialog(QPrinter* printer, QWidget* parent);

  void accept() override;
};
