#pragma once
// Driving the program's real windows under a virtual X server with a window manager, with
// real mouse and keyboard input (xdotool): clicks on widgets, menus and combo entries, typed
// keys, and a script of steps run from a timer whichever modal loop is running, each waiting
// until its window is ready. Header-only: one test file a program run.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ProgramForms.h"
#include "TMainForm.h"

// Real input through the X server.
inline void xdotool(const QStringList& arguments) {
  ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), arguments), 0) << arguments.join(' ').toStdString();
}

inline void click(QWidget* widget, QPoint at) {
  const QPoint global = widget->mapToGlobal(at);
  xdotool({"mousemove", "--sync", QString::number(global.x()), QString::number(global.y()), "click", "1"});
}

inline void click(QWidget* widget) {
  click(widget, widget->rect().center());
}

inline void keys(const QString& sequence) {
  xdotool(QStringList{"key", "--delay", "40"} + sequence.split(' '));
}

inline void type(const QString& text) {
  xdotool({"type", "--delay", "40", text});
}

inline QString plain(QString caption) {
  return caption.remove('&');
}

inline QMenu* openMenu() {
  return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

inline void clickMenuTitle(const QString& title) {
  QMenuBar* bar = MainForm->menuBar();
  for (QAction* menu : bar->actions())
    if (plain(menu->text()) == title) return click(bar, bar->actionGeometry(menu).center());
  FAIL() << "no menu " << title.toStdString();
}

inline void clickMenuEntry(const QString& entry) {
  QMenu* menu = openMenu();
  ASSERT_NE(menu, nullptr);
  for (QAction* action : menu->actions())
    if (action->isVisible() && plain(action->text()) == entry)
      return click(menu, menu->actionGeometry(action).center());
  FAIL() << "no entry " << entry.toStdString();
}

// Opens the combo's list and clicks the entry.
inline void chooseInCombo(QComboBox* combo, const QString& entry) {
  const int index = combo->findText(entry);
  ASSERT_GE(index, 0) << entry.toStdString();
  QAbstractItemView* list = combo->view();
  click(list->viewport(), list->visualRect(list->model()->index(index, 0)).center());
}

// A window is ready for input once it is active and the window manager has stopped placing
// it (the same geometry at two polls).
inline bool settled(QWidget* window) {
  static QWidget* last = nullptr;
  static QRect lastGeometry;
  const bool same = window == last && window->geometry() == lastGeometry;
  last = window;
  lastGeometry = window->geometry();
  return same && window->isActiveWindow();
}

// The active modal window when it is a T and ready for input.
template <typename T>
T* modal() {
  auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
  return window && settled(window) ? window : nullptr;
}

template <typename T>
T* child(QWidget* parent, const char* name) {
  T* widget = parent->findChild<T*>(QLatin1String(name));
  EXPECT_NE(widget, nullptr) << name;
  return widget;
}

inline void screenshot(const QString& name) {
  const QString folder = qEnvironmentVariable("ONDRELIX_SCREENSHOTS");
  if (!folder.isEmpty()) QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(folder).filePath(name));
}

// Steps run from a timer, whichever modal loop is running: each waits until its window is
// ready, then acts.
class Script {
 public:
  void step(const char* what, std::function<bool()> ready, std::function<void()> act) {
    steps.push_back({what, std::move(ready), std::move(act)});
  }

  // Runs the steps; the step that waited too long, or empty when all ran.
  std::string run(double secondsPerStep) {
    QTimer timer;
    QElapsedTimer waiting;
    QEventLoop loop;
    size_t next = 0;
    std::string failure;
    waiting.start();
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (next == steps.size()) return loop.quit();
      Step& current = steps[next];
      if (current.ready()) {
        ++next;
        waiting.restart();
        current.act();
        if (::testing::Test::HasFatalFailure()) giveUp(current.what);
      } else if (waiting.elapsed() > secondsPerStep * 1000) {
        giveUp(current.what);
      }
    });
    timer.start(50);
    loop.exec();
    return failure;
  }

 private:
  struct Step {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };

  // Modal loops cannot be left from here: the screen is kept for a look and the run ends.
  [[noreturn]] static void giveUp(const std::string& what) {
    const QString picture = QDir::temp().filePath("program-menus-failure.png");
    QGuiApplication::primaryScreen()->grabWindow(0).save(picture);
    std::fprintf(stderr, "FAILED at step: %s (screen in %s)\n", what.c_str(), qPrintable(picture));
    std::fflush(stderr);
    std::_Exit(1);
  }

  std::vector<Step> steps;
};

// What the program's start does, on the settings and data folders of the test.
inline void startProgram() {
  createProgramForms();
  MainForm->demoRecording = ONDRELIX_PROGRAM_DIR "/demo.ecg";
  MainForm->showMaximized();
}

inline std::string commandOutput(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(60000);
  return process.readAllStandardOutput().toStdString();
}
