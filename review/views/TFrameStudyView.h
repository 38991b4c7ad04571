#pragma once
// Base of the frames that show one study in the study window (and the conclusion tab of
// the live test window). The study is borrowed: the view never creates, saves or deletes
// it, and its owner keeps it alive while the view uses it.
#include <QFrame>

class TErgoStudy;

class TFrameStudyView : public QFrame {
  Q_OBJECT
 public:
  // A null study raises ErgoError("no debe invocarse este constructor").
  TFrameStudyView(QWidget* owner, TErgoStudy* study);
  // Not to be used: always raises ErgoError("no debe invocarse este constructor").
  explicit TFrameStudyView(QWidget* owner);

  // Rebuilds what the view shows from the study.
  virtual void refreshView() {}
  // Re-reads settings that may have changed since the view was built.
  virtual void reloadSettings() {}

  TErgoStudy* getStudy() const { return study; }

 protected:
  TErgoStudy* study = nullptr;
};
