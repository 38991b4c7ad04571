#pragma once
// The application object: an exception escaping an event handler is shown in one
// standard error box and the event loop goes on.
#include <QApplication>
#include <functional>

class ErgoApplication : public QApplication {
 public:
  ErgoApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;

  // Shows the error box; tests replace it.
  static std::function<void(const QString& text)> showError;
};
