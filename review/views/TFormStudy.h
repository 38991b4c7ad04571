#pragma once
// The window in which one stored study is reviewed: an MDI child of the main window with
// the ECG strip, the beat data panel and one panel for the averaged-beat, conclusion and
// report views. It borrows the study the database opened and closes it through the
// database when it closes, on every path.
#include <QWidget>
#include <map>
#include <memory>
#include <string>

#include "EcgStripStart.h"
#include "IErgoStudyObserver.h"

class QCloseEvent;
class QSplitter;
class TErgoStudy;
class TFrameECGView;
class TFrameStudyView;

class TFormStudy : public QWidget {
  Q_OBJECT
 public:
  TFormStudy(QWidget* owner, TErgoStudy* study);
  // Not to be used: raises ErgoError("no debe invocarse este constructor") translated.
  explicit TFormStudy(QWidget* owner);
  ~TFormStudy() override;

  void showView(const std::string& name);
  void hideView(const std::string& name);
  bool isViewVisible(const std::string& name) const;
  // "saveReport" saves the report view's report as PDF, "printReport" prints it.
  void reportCommand(const std::string& command);

  // The closing question, asked while the conclusion editor is modified: "Sí" saves the
  // conclusion as its "Guardar" does (a failed save shows its error and counts as cancelled),
  // "No" leaves it modified. Closing and each command that builds the report ask it first.
  enum class ConclusionAnswer { unchanged, saved, cancelled };
  ConclusionAnswer askToSaveConclusion();

  // The named view; null for a name no view bears.
  TFrameStudyView* view(const std::string& name) const;

  TErgoStudy* const study;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  class TErgoStudyEventListener : public IErgoStudyObserver {
   public:
    explicit TErgoStudyEventListener(TFormStudy* form) : form(form) {}
    void studyChanged(TErgoStudy*) override { form->refreshBeatViews(); }
    void studyAnalysed(TErgoStudy*) override {}

   private:
    TFormStudy* form;
  };

  // The resting-ECG report's strips start where the ECG view's strip does.
  class EcgViewStripStart : public EcgStripStart {
   public:
    explicit EcgViewStripStart(TFrameECGView* view) : view(view) {}
    double getStripStartTime() const override;

   private:
    TFrameECGView* view;
  };

  void addView(const std::string& name, TFrameStudyView* view, QWidget* panel, bool visible);
  void ecgViewBeatSelected(TFrameECGView* sender);
  void ecgViewEventAdded();
  void refreshBeatViews();
  void splitterECGMoved();
  void dockEcgAtBottom();
  void fillWithEcg();
  // Deletes the views and closes the study in the database, once.
  void closeStudy();

  std::map<std::string, TFrameStudyView*> views;
  std::unique_ptr<TErgoStudyEventListener> studyListener;
  std::unique_ptr<EcgViewStripStart> stripStart;
  int ecgPanelHeight = 0;
  bool studyClosed = false;

  QSplitter* splitterData = nullptr;
  QSplitter* splitterECG = nullptr;
  QWidget* panelECG = nullptr;
  QWidget* panelData = nullptr;
  QWidget* panelView = nullptr;
};
