/*
 * Passes events through Qt inside a try block, so a handler that throws ends in a message box with
 * the exception's own text, or a general one.
 */
#include "ErgoApplication.h"

#include <QMessageBox>

#include "QtText.h"
#include "Translation.h"

std::function<void(const QString& text)> ErgoApplication::showError = [](const QString& text) {
  QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Ondrelix ECG"), text);
};

ErgoApplication::ErgoApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Ondrelix ECG"));
}

bool ErgoApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& error) {
    showError(QString::fromUtf8(error.what()));
  } catch (...) {
    showError(qs(i18n::_("Error no especificado")));
  }
  // Reached only after a catch; false tells Qt that the receiver did not handle the event.
  return false;
}
