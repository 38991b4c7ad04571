/*
 * Stands in for a machine by showing each operation in a modal box, so a call returns only once
 * the box is closed. Creating the controller already shows the "Check" box.
 */
#include "TTestController.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

namespace {

// The box shows in the application's thread, whichever thread the program calls from.
bool show(const QString& text) {
  const auto box = [&text] {
    QMessageBox message(QMessageBox::NoIcon, QStringLiteral("Test Controller"), text, QMessageBox::Ok,
                        QApplication::activeWindow());
    message.exec();
  };
  // A blocking queued call to the current thread would deadlock, so the box is then run directly.
  // From another thread the caller waits, which keeps the captured text alive.
  if (qApp && QThread::currentThread() != qApp->thread())
    QMetaObject::invokeMethod(qApp, box, Qt::BlockingQueuedConnection);
  else
    box();
  return true;
}

}  // namespace

TTestController::TTestController() {
  Check();
}

bool TTestController::Check() {
  return show(QStringLiteral("Check"));
}

bool TTestController::Start() {
  return show(QStringLiteral("Start"));
}

bool TTestController::Stop() {
  return show(QStringLiteral("Stop"));
}

bool TTestController::Update() {
  return true;
}

bool TTestController::SetParam(const char* name, double value) {
  return show(
      QStringLiteral("SetParam %1 = %2").arg(QString::fromUtf8(name), QString::number(value, 'f', 6)));
}
