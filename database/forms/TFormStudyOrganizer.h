#pragma once
// The study organizer: lists the acquired and processed studies, sorts them by any column,
// deletes the selected ones with their files, saves them into a zip study archive and
// restores the studies of such an archive. A failed save leaves no archive behind; a
// failed restore takes back the studies it had added, so the data folder and the indexes
// stay as they were.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StudyListModel.h"

namespace Ui {
class TFormStudyOrganizer;
}

class TFormStudyOrganizer : public QDialog {
  Q_OBJECT
 public:
  // The questions the organizer asks the user; replaced by tests.
  struct Prompts {
    // The archive to write, starting from the proposed file name; empty when cancelled.
    std::function<QString(const QString& proposed)> archiveToSave;
    // The archive to read; empty when cancelled.
    std::function<QString()> archiveToLoad;
    std::function<void(const QString& text)> message;
    // Yes (true) or No.
    std::function<bool(const QString& text, const QString& caption)> confirm;
  };

  explicit TFormStudyOrganizer(QWidget* owner = nullptr);
  ~TFormStudyOrganizer() override;

  void retranslateUi();
  Prompts& prompts() { return prompts_; }
  // What rebuilds the study and patient indexes after a delete (the open-study browser
  // refills its list too); without one the database rebuilds them itself.
  void setIndexRebuild(std::function<void()> rebuild) { indexRebuild = std::move(rebuild); }

  void refreshList();
  void ActionDeleteExecute();
  void ActionArchiveSaveExecute();
  void ActionArchiveLoadExecute();
  void listStudiesColumnClick(int column);
  // The archive name proposed for the selected rows, in display order.
  QString proposedArchiveName() const;
  const StudyListModel& studies() const { return *model; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void selectionUpdate();
  // The selected rows in display order.
  std::vector<int> selectedRows() const;
  bool anySelectedOpen() const;

  std::unique_ptr<Ui::TFormStudyOrganizer> ui;
  StudyListModel* model;
  Prompts prompts_;
  std::function<void()> indexRebuild;
  int sortColumn = 0;
  int sortDirection = 1;
};

// The one organizer of the program, created at start-up.
extern TFormStudyOrganizer* FormStudyOrganizer;
