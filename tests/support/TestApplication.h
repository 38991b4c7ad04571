#pragma once
// The one QApplication of a test program, made on first use on the offscreen platform
// unless another platform was chosen. It is never destroyed: at exit it would outlive the
// input devices QTest registers and crash the process after the tests passed. Header-only:
// its users link Qt Widgets.
#include <QApplication>

inline QApplication& testApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test";
  static char* argv[] = {name, nullptr};
  return *new QApplication(argc, argv);
}
