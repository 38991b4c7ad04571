#pragma once
// The blood-pressure and stage-comment entry of the live test window: systolic and
// diastolic edits with their spinners and the pressure button, the comment memo with its
// button. Entries act on the engine only while its protocol runs. The pressure edits take
// digits only: a pair typed with another key is refused, since the edits do not show what
// was typed; the comment's button is enabled while the memo differs from the stored text.
#include <QWidget>

#include <functional>
#include <memory>

class TErgoManager;

namespace Ui {
class TFrameSessionEntry;
}

class TFrameSessionEntry : public QWidget {
  Q_OBJECT
 public:
  static constexpr int defaultSystolic = 120;
  static constexpr int defaultDiastolic = 80;

  // Borrows the engine; the edits start disabled and read-only.
  TFrameSessionEntry(QWidget* owner, TErgoManager* engine);
  ~TFrameSessionEntry() override;

  // The window's engine changes at the protocol's start.
  void setEngine(TErgoManager* value) { engine = value; }
  // Enables the pressure edits when the protocol starts.
  void setEntryEnabled(bool enabled);

  void retranslateUi();
  // The stage comment; `editable` starts an unmodified comment, its button disabled.
  void showComment(const QString& text, bool editable);

  // Tells a refused pressure without stopping the test; the window shows it in its notice.
  std::function<void(const QString&)> tell;
  // After a pressure reached the engine and after a comment reached the current stage, once
  // the entry's button disabled itself: the window takes the keys back for the test. After
  // refused pressures the systolic edit takes the focus.
  std::function<void()> OnPressureAdded, OnCommentUpdated;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void upDownClick(bool systolic);
  void editChange(bool systolic);
  void ActionPressureUpdateExecute();
  void ActionCommentUpdateExecute();
  void actionsUpdate();
  QString refusal() const;

  std::unique_ptr<Ui::TFrameSessionEntry> ui;
  TErgoManager* engine;
  bool sysModified = false;
  bool diaModified = false;
  QString droppedKeys;    // typed into the pressure edits since the last entry, not digits
  QString storedComment;  // the stage's comment as the memo was given it or updated it
};
