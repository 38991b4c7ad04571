#pragma once
// Describes an ECG event before its caller stores it: description, start and end time of
// day, whether the report shows it and (live test only) whether to save, print or both.
// The caller sets the members, shows the dialog and reads them back after mrOk; OK refuses
// an invalid time and an end before the start, Cancel leaves the members as they were.
#include <QDialog>

#include <memory>
#include <string>

class QButtonGroup;
class TypedDataGuard;

namespace Ui {
class TFormEventEditor;
}

class TFormEventEditor : public QDialog {
  Q_OBJECT
 public:
  explicit TFormEventEditor(QWidget* owner = nullptr);
  ~TFormEventEditor() override;

  std::string description;
  double startTime = 0;  // days; only the time of day is shown and edited
  double endTime = 0;
  bool showInReport = false;
  int action = 0;  // 0 save, 1 print, 2 both

  // The ECG view hides the action choice, the live test window shows it. Escape with a
  // description or time typed asks before closing in the ECG view; in the live test window it
  // closes at once, so that no question comes up during the recording.
  void setActionVisible(bool visible);

  void retranslateUi();

  // Reads the controls into the members when both times are valid and the end is not before
  // the start; otherwise shows why, focuses the time and keeps the dialog open.
  void accept() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();

  std::unique_ptr<Ui::TFormEventEditor> ui;
  QButtonGroup* viewInReport;
  QButtonGroup* actions;
  TypedDataGuard* typing;
};

extern TFormEventEditor* FormEventEditor;
