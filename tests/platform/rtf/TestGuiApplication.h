#pragma once
// The one QGuiApplication of the rich-text tests, made on first use on the offscreen
// platform unless another platform was chosen: documents lay out with real fonts.
#include <QGuiApplication>

inline QGuiApplication& testGuiApplication() {
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return *app;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_platform_rtf";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}
