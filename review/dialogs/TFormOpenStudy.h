#pragma once
// The open-study browser: lists every study of the index with its patient, start date,
// protocol type and status, newest first, filtered by a search on the surname or name; OK
// gives the chosen study's number. Each caller says which studies it cannot take.
#include <QDialog>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "ModalResult.h"
#include "StudyListModel.h"

namespace Ui {
class TFormOpenStudy;
}

class TFormOpenStudy : public QDialog {
  Q_OBJECT
 public:
  explicit TFormOpenStudy(QWidget* owner = nullptr);
  ~TFormOpenStudy() override;

  // The study chosen with OK; 0 from each showing until then.
  int selectedStudyId = 0;

  void retranslateUi();
  // Shows a message to the user; replaced by tests.
  std::function<void(const QString& text)> showMessage;

  // Rebuilds the study index from the study documents and the patient list from the
  // sample-file headers, then fills the list again; callable while the browser is hidden.
  void btRestoreClick();
  void ActionOKExecute();
  void ActionOrganizerExecute();
  void listStudiesColumnClick(int column);
  void btSearchClearClick();
  const StudyListModel& studies() const { return *model; }

  // Shows the browser modally; OK on a study that `refused` names says that the study is
  // open and keeps the browser up. A plain modal showing refuses no study.
  ModalResult choose(std::function<bool(int studyId)> refused);

  // Shows the browser modally to pick a study whose patient is copied, under its own title.
  ModalResult choosePatient();

  // Ends with OK unless the caller refuses the selected study.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  // Reads the studies from the database, then shows those that match the search text.
  void fillList(const QString& search);
  // Shows the read studies that match the search text, sorted.
  void filterList(const QString& search);
  void edSearchFilterChange();
  void selectRow(int row);
  void ActionOKUpdate();

  std::unique_ptr<Ui::TFormOpenStudy> ui;
  StudyListModel* model;
  std::vector<StudyRow> allStudies;
  int sortColumn = 0;
  int sortDirection = 1;
  std::function<bool(int studyId)> refused;
  const char* title = nullptr;  // the message id of the title, when not "Abrir estudio"
};

// The one browser of the program, created at start-up.
extern TFormOpenStudy* FormOpenStudy;
