#pragma once
// Editor of the ECG colour groups ("COLORS") and of the group the ECG displays use
// ("colorGroup/name"). The dialog edits copies of the groups; OK puts them back into the
// database, rewrites the catalogue and stores the group name; Cancel changes nothing. A
// strip shows three seconds of the first stored study in the colours being edited, unless
// that study is open elsewhere. A group name that names no group shows empty lists and
// disables "Color..." and OK.
#include <QDialog>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EcgColorData.h"

class QListWidget;
class TErgoStudy;

namespace Ui {
class TFormColorCodeConfig;
}

class TFormColorCodeConfig : public QDialog {
  Q_OBJECT
 public:
  // Tells whether a study window holds the study of that id.
  using StudyInWindow = std::function<bool(int studyId)>;

  explicit TFormColorCodeConfig(QWidget* owner = nullptr, StudyInWindow studyInWindow = {});
  ~TFormColorCodeConfig() override;

  void retranslateUi();
  void accept() override;
  // Closes the sample study, whatever ends the dialog.
  void done(int result) override;

  // The sample study shown in the strip, or null.
  TErgoStudy* sampleStudy() const { return sample; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void cbGroupNameChange();
  void btChangeColorClick();
  void openSample();
  void closeSample();
  void fillList(QListWidget* list, const std::vector<std::string>& lines);
  void applyToStrip(const std::vector<std::string>& lines);
  EcgColorData* shownGroup();

  std::unique_ptr<Ui::TFormColorCodeConfig> ui;
  StudyInWindow studyInWindow;
  std::vector<std::string> groupNames;         // in the database's order
  std::map<std::string, EcgColorData> groups;  // the copies being edited
  TErgoStudy* sample = nullptr;                // owned from the show to the close
};
