#include "TTestController.h"

#include <QApplication>
#include <QMessageBox>

namespace {

bool show(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Test Controller"), text, QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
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
