#pragma once
// The live window's averaged-beat panels: the grid of all leads (averages tab) and one
// chosen lead ("Cursores" tab), each over the study's reference beat after the first stage,
// with the ST calipers where the last beat was measured, which the technician moves from the
// points found (hidden when ST is automatic), the traces' baseline and the averager's reset. The grid is
// drawn again only after 5 s more of recording.
#include <QImage>

#include <functional>

#include "AveragedBeatPainter.h"

class QPainter;
class TErgoManager;
class TErgoStudy;

namespace Ui {
class TFormSession;
}

class SessionAverages {
 public:
  SessionAverages(const Ui::TFormSession& ui, TErgoStudy* study, bool showCM5);

  // Borrowed; null until the window has an engine.
  void setEngine(TErgoManager* engine);
  // 1-based number of the current stage: the reference beat shows from the second.
  void setStageNumber(int number) { stageNumber = number; }
  // The caliper controls for an engine whose ST is placed by hand.
  void showCalipers();

  // -1 or +1 to the engine's caliper offset: 0 ISO, 1 J, 2 ST.
  void caliperClick(int caliper, int step);
  // +1 moves the traces one pixel down.
  void baselineClick(int step);
  void reset();
  void comboAverageChannelChange();
  // The chosen lead, and the grid when its tab shows.
  void update();
  void drawAverageGrid();
  void drawSelectedAverage();

 private:
  AveragedBeatPainter::Beat averagedBeat(int lead) const;
  QImage drawAverages(QSize size, const std::function<void(QPainter&, const AveragedBeatPainter&)>& cells);

  const Ui::TFormSession& ui;
  TErgoStudy* study;               // borrowed
  TErgoManager* engine = nullptr;  // borrowed
  bool showCM5;
  int stageNumber = 1;
  int baselineOffset = 0;
  double lastGridTime = 0.0;
  int selectedAverageLead = 0;
};
