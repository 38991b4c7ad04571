#pragma once
// The one QApplication of the database window tests, made on first use on the offscreen
// platform and never destroyed (at exit it would outlive the input devices QTest registers).
#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

#include "ModalResult.h"

inline QApplication& testApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_database_forms";
  static char* argv[] = {name, nullptr};
  return *new QApplication(argc, argv);
}

// Shows the dialog modally and runs the steps once it is up; the dialog's modal result.
inline ModalResult runModal(QDialog& dialog, const std::function<void()>& steps) {
  QTimer::singleShot(0, &dialog, steps);
  return showModal(dialog);
}
