#pragma once
// Helpers to drive modal dialogs in tests. Header-only: its users link the form helpers.
#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include "ModalResult.h"
#include "TestApplication.h"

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

// Answers every message box that comes up while it lives with the button, and keeps their
// texts: a box that should not come up is answered too, so the test goes on and says so.
class MessageAnswers {
 public:
  explicit MessageAnswers(QMessageBox::StandardButton button) {
    QObject::connect(&timer, &QTimer::timeout, [this, button] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
          box && box->isVisible()) {
        texts << box->text();
        box->button(button)->click();
      }
    });
    timer.start(5);
  }
  QStringList texts;

 private:
  QTimer timer;
};
