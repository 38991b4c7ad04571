#pragma once
// The study window's beat data panel: a read-only tree of one beat's class, time, rhythm
// values and per-lead measurements, numbers with the user's decimal separator.
#include <memory>

#include "TFrameStudyView.h"

class QTreeWidget;

namespace Ui {
class TFrameDataView;
}

class TFrameDataView : public TFrameStudyView {
  Q_OBJECT
 public:
  // Shows the study's first beat.
  TFrameDataView(QWidget* owner, TErgoStudy* study);
  ~TFrameDataView() override;

  // Shows the beat at the index of the study's beat list; an unchanged index does nothing.
  void setBeatIndex(int index);
  int getBeatIndex() const { return beatIndex; }

  // Rebuilds the tree; it stays empty when the beat list has no beat at the index.
  void refreshView() override;

 private:
  std::unique_ptr<Ui::TFrameDataView> ui;
  QTreeWidget* treeData;
  int beatIndex = 0;
  bool showCM5 = false;
};
