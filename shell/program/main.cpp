// The program's entry: the application, the main window, the dialogs that live for the
// whole run, then the event loop. A failure while starting is shown and ends the program
// with a non-zero status.
#include "CatalogueTranslator.h"
#include "ErgoApplication.h"
#include "ProgramForms.h"
#include "QtText.h"
#include "TMainForm.h"
#include "Translation.h"

int main(int argc, char** argv) {
  ErgoApplication application(argc, argv);
  CatalogueTranslator::install();
  try {
    createProgramForms();
  } catch (const std::exception& error) {
    ErgoApplication::showError(QString::fromUtf8(error.what()));
    return 1;
  }
  MainForm->showMaximized();
  const int status = application.exec();
  destroyProgramForms();
  return status;
}
