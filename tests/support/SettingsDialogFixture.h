#pragma once
// A database over temporary folders for the settings dialogs, and the modal showing of a
// dialog that reports what it changed in the settings file. Header-only: its users link the
// database and the form helpers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "ModalSteps.h"
#include "SettingsSnapshot.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

class SettingsDialogFixture : public ::testing::Test {
 protected:
  SettingsDialogFixture() {
    testApplication();
    db = std::make_unique<TVclErgoDatabase>(temp / "data", settingsFile());
    ergoDatabase = db.get();
    db->setConfigString("marker", "kept");  // the file exists before every showing
  }
  ~SettingsDialogFixture() override { ergoDatabase = nullptr; }

  std::filesystem::path settingsFile() const { return temp / "config" / "DB.ini"; }

  template <typename T>
  static T* child(QDialog& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  static void click(QDialog& dialog, const char* name) { child<QAbstractButton>(dialog, name)->click(); }

  struct Showing {
    ModalResult result = mrNone;
    SettingsValues changes;  // "Config/<key>" -> value
  };
  // Shows the dialog modally and, once it is the active modal window (after any message of
  // its showing), runs the steps on it and clicks the button; a dialog still open after that
  // is cancelled.
  Showing show(QDialog& dialog, const std::function<void()>& steps, const char* button) {
    const SettingsValues before = settingsSnapshot(settingsFile());
    QTimer ready;
    ready.setInterval(5);
    QObject::connect(&ready, &QTimer::timeout, [&] {
      if (QApplication::activeModalWidget() != &dialog || !dialog.isVisible()) return;
      ready.stop();
      steps();
      click(dialog, button);
      if (dialog.isVisible()) dialog.reject();
    });
    ready.start();
    Showing showing;
    showing.result = showModal(dialog);
    showing.changes = settingsChanges(before, settingsSnapshot(settingsFile()));
    return showing;
  }

  TempDir temp;
  std::unique_ptr<TVclErgoDatabase> db;
};
