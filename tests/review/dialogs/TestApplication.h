#pragma once
// The one QApplication of the review dialog tests, made on first use on the offscreen
// platform and never destroyed (at exit it would outlive the input devices QTest registers),
// and helpers to drive modal dialogs.
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include "ModalResult.h"

inline QApplication& testApplication() {
  if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) return *app;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_review_dialogs";
  static char* argv[] = {name, nullptr};
  return *new QApplication(argc, argv);
}

// Shows the dialog modally and runs the steps once it is up; the dialog's modal result.
inline ModalResult runModal(QDialog& dialog, const std::function<void()>& steps) {
  QTimer::singleShot(0, &dialog, steps);
  return showModal(dialog);
}

// Runs the steps on the next modal window of type T that opens (a message box, a file
// dialog), once.
template <typename T>
void onNextModal(const std::function<void(T&)>& steps) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, steps] {
    if (auto* modal = qobject_cast<T*>(QApplication::activeModalWidget()); modal && modal->isVisible()) {
      timer->stop();
      timer->deleteLater();
      steps(*modal);
    }
  });
  timer->start();
}

// Answers the next message box with the button; its text goes to `text` when given.
inline void answerNextMessage(QMessageBox::StandardButton button, QString* text = nullptr) {
  onNextModal<QMessageBox>([button, text](QMessageBox& box) {
    if (text) *text = box.text();
    box.button(button)->click();
  });
}
