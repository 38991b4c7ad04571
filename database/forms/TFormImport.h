#pragma once
// The import window: lists the recordings of a folder with the patient and recording time
// of their headers, and imports the selected ones, each with the files of its base name,
// as new studies. Files whose header does not read are passed over and named below the
// list; the closing message counts only the studies actually registered. The folder
// chosen last is kept in the window's settings ("FormImport", "LastLocation").
#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "RecordingScan.h"

namespace Ui {
class TFormImport;
}

class TFormImport : public QDialog {
  Q_OBJECT
 public:
  // The registry key and section of the window's settings.
  static constexpr const char* registryKey = "Software\\Dorlenta\\Ondrelix ECG";
  static constexpr const char* settingsSection = "FormImport";

  // What the window asks of the user; replaced by tests.
  struct Prompts {
    // A folder, starting from the one shown; empty when cancelled.
    std::function<QString(const QString& start)> folder;
    std::function<void(const QString& text)> message;
  };

  explicit TFormImport(QWidget* owner = nullptr);
  ~TFormImport() override;

  void retranslateUi();
  Prompts& prompts() { return prompts_; }

  // The main window's import action: shows the window modally.
  void execute();

  // Lists the recordings of the folder and names the files passed over.
  void scanFolder(const std::filesystem::path& folder);
  // Imports the set of files that match the mask through the database; a failure is shown.
  // True when a study was registered.
  bool importFiles(const std::filesystem::path& mask);
  void btSearchClick();
  void btImportClick();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void showPassedOver();

  std::unique_ptr<Ui::TFormImport> ui;
  Prompts prompts_;
  std::filesystem::path folder;  // the folder shown in labelImportDir
  std::vector<RecordingScan::PassedOver> passedOver;
  QString scanFailure;
};

// The one import window of the program, created at start-up.
extern TFormImport* FormImport;
