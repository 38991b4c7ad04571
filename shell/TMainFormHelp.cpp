// Ayuda ▸ Contenido: the help file, opened through the desktop's opener, whose failure (no
// viewer for PDF files, or no opener at all) is told.
#include <QProcess>
#include <filesystem>

#include "QtText.h"
#include "TMainForm.h"
#include "TextFormat.h"
#include "Translation.h"

using i18n::_;

void TMainForm::HelpContentsExecute() {
  if (!std::filesystem::is_regular_file(helpFile)) {
    showMessage(qs(i18n::substitute(_("No se encontró el archivo de ayuda %s"), {helpFile})));
    return;
  }
  // The opener returns once a viewer shows the file, or fails when it finds none.
  auto* opener = new QProcess(this);
  connect(opener, &QProcess::errorOccurred, this, [this, opener](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    showMessage(qs(i18n::substitute(
        _("No se pudo abrir el archivo de ayuda %s: no hay un programa para ver archivos PDF."),
        {helpFile})));
    opener->deleteLater();
  });
  connect(opener, &QProcess::finished, this, [this, opener](int code, QProcess::ExitStatus status) {
    if (status != QProcess::NormalExit || code != 0)
      showMessage(qs(i18n::substitute(_("No se pudo abrir el archivo de ayuda %s: %s no encontró un programa "
                                        "para ver archivos PDF (código %s)."),
                                      {helpFile, opener->program().toStdString(), std::to_string(code)})));
    opener->deleteLater();
  });
  opener->start(documentOpener, {qs(helpFile)});
}
