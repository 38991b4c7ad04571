#pragma once
// The program's main window: an MDI frame whose children are study windows, with the
// menus, toolbar and actions through which the user starts tests, opens, reviews and
// reports studies and reaches the settings. It owns the one database object.
#include <QMainWindow>
#include <functional>
#include <memory>
#include <string>

#include "BusyCursor.h"
#include "IBeatClassificatorObserver.h"
#include "TSimRealTimeSourceDouble.h"

class MachineLink;
class QAction;
class QFrame;
class QLabel;
class QMdiSubWindow;
class QProgressBar;
class TErgoStudy;
class TFormSession;
class TFormStudy;

namespace Ui {
class TMainForm;
}

class TMainForm : public QMainWindow {
  Q_OBJECT
 public:
  // Creates the database (a failure passes on), hides the nine actions, then chooses the
  // language and sets the start-up beat-type labels.
  explicit TMainForm(QWidget* owner = nullptr);
  ~TMainForm() override;

  // The analyses of a study under the hourglass, and its window.
  void analyzeStudy(TErgoStudy& study);
  TFormStudy* openStudyWindow(TErgoStudy* study);
  // "Estudio: " with the patient's name and surname and the study's date.
  static QString studyWindowTitle(const TErgoStudy& study);

  // The active study window; null when none.
  TFormStudy* activeStudyWindow() const;
  // The study window that shows the study of that number; null when none.
  QMdiSubWindow* studyWindow(int studyId) const;
  bool isStudyShown(int studyId) const;

  // Message boxes, replaced by tests: a plain one, one titled "Atención", and an OK/Cancel
  // question titled "Atención" (true for OK).
  std::function<void(const QString& text)> showMessage;
  std::function<void(const QString& text)> showAttention;
  std::function<bool(const QString& text)> askOkCancel;
  // The live test window's modal run; tests replace it.
  std::function<void(TFormSession& session)> runSession;
  // The demonstration recording: "demo.ecg" beside the program.
  std::string demoRecording;
  // The help file: "OndrelixECG.pdf" beside the program, and how it is opened (false when
  // no program opens it); tests replace the opening.
  std::string helpFile;
  std::function<bool(const QString& file)> openDocument;
  // Paces the demonstration source: real time unless a test speeds it up.
  TSimRealTimeSourceDouble::Sleep demoSleep = TSimRealTimeSourceDouble::realTimeSleep;

  // The new-study action: a whole stress test, from the patient's data to the study window.
  void FileNewExecute();

  // After a test: classifies, stores and reopens the recorded study (which the database
  // then no longer holds open) and opens its window; a failure passes on with nothing left
  // open.
  TFormStudy* finishRecordedStudy(TErgoStudy* study);
  // Opens a stored study for review (processing it first when its test was interrupted)
  // in its window; failures are shown.
  void openStoredStudy(int id);

  void FileOpenExecute();
  void FileCloseExecute();
  void FileSaveReportExecute();
  void FilePrintReportExecute();
  void StudyDataExecute(bool riskPage);
  void ConfigColorCodeExecute();
  void ConfigLanguageExecute();
  void Convenios1Click(int tag);
  void HelpContentsExecute();

  // Frees the last test's machine once its last command has ended: meanwhile a box says that
  // the program waits for it and the windows go on; a failure is told before it is freed.
  void releaseMachine();

  QAction* action(const char* name) const;
  QFrame* classificationPanel() const { return panelClassificationProgress; }

 protected:
  // Every study window closes through its own handler first (each may refuse).
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void applyLanguageSetting();
  void wireMenuEntries();
  void wireActions();
  void reportAction(const std::string& command);
  void toggleView(const std::string& name);
  void updateActions();
  // "Distribución Horizontal": the study windows one above another, each the full width.
  void tileHorizontally();
  void showProgress(const std::string& stage, double percent);
  // The machine's event `text` in the stored study, shown in its window or not; a failure is told.
  void addMachineEvent(int studyId, double end, const char* text);

  // The progress panel and the hourglass while a classification may run: the panel shows
  // at the first progress and hides, and the cursor returns, on every exit.
  class ClassificationProgress : public IBeatClassificatorObserver {
   public:
    explicit ClassificationProgress(TMainForm& form);
    ~ClassificationProgress();
    void showPanel();
    void onProgress(TBeatClassificator* sender, const std::string& stage, double percent) override;

   private:
    TMainForm& form;
    BusyCursor busy;
  };

  std::unique_ptr<Ui::TMainForm> ui;
  // The last test's exercise machine, freed on its command thread once its last command has
  // ended: the study window opens meanwhile, the next test waits for it.
  std::unique_ptr<MachineLink> machine;
  QFrame* panelClassificationProgress = nullptr;
  QLabel* lbClassificationStage = nullptr;
  QProgressBar* progressClassification = nullptr;
};

extern TMainForm* MainForm;
