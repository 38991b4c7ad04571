#pragma once
// The study window's averaged-beat view: a grid of each lead's averaged beat at every
// protocol stage (leads in rows, stages in columns), and the selected cell's beat enlarged
// on ECG paper with twelve movable cursors and thirteen measures taken from them.
#include <QRect>

#include <memory>
#include <string>
#include <vector>

#include "AverageBeatMeasures.h"
#include "TFrameStudyView.h"

class QPainter;
class QTableWidget;

namespace Ui {
class TFrameAverageView;
}

class TFrameAverageView : public TFrameStudyView {
  Q_OBJECT
 public:
  TFrameAverageView(QWidget* owner, TErgoStudy* study);
  ~TFrameAverageView() override;

  // The grid is laid out once, when the view is built.
  void refreshView() override {}

  // One title per stage column; for each column the stored block it shows (the stage's
  // index in the protocol, so a ramp protocol's column shows its titled stage).
  const std::vector<std::string>& getStageTitles() const { return stageTitles; }
  const std::vector<int>& getStageBlocks() const { return stageBlocks; }
  const AverageBeatMeasures::Cursors& getCursors() const { return cursors; }
  const AverageBeatMeasures::Measures& getMeasures() const { return measures; }
  int getHotCursor() const { return hotCursor; }
  QTableWidget* grid() const { return table; }
  QWidget* beatArea() const { return pbAverageBeat; }

  // ECG paper over the rectangle taken as 0.8 s wide.
  static void drawPaper(QPainter& painter, const QRect& rect);
  // The lead's averaged beat of the stored block, 0.8 s over the rectangle's width, at 1 mV
  // per 0.4 s of width about the rectangle's middle.
  void drawAverageBeat(int lead, int block, QPainter& painter, const QRect& rect) const;

  void ActionZoomInExecute();
  void ActionZoomOutExecute();
  void btCursorsAllClick();
  void btCursorsWaveClick();
  void btCursorsSTClick();

  void retranslateUi();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildTitles();
  // The ISO, J and ST cursors where the ST measure finds the PQ junction, J and ST points on
  // the first stage's averaged beats (all leads together); they stay as built when not found.
  void placeSTCursors();
  // Whether the averages hold the stored block's beat.
  bool hasBeat(int block) const;
  // The lead's averaged beat of the stored block; empty when the averages lack it.
  std::vector<double> readBeat(int lead, int block) const;
  void gridClick();
  void computeMeasures();
  void paintAverage();
  void drawCursors(QPainter& painter, const QRect& rect);
  void drawMeasures(QPainter& painter, const QRect& rect) const;
  void pbAverageBeatMouseMove(const QPoint& at, bool leftDown);
  void showCursors(int first, int last);
  int currentLead() const;
  int currentBlock() const;
  void setZoom(int rowHeight, int columnWidth);

  AverageBeatMeasures::Cursors cursors = AverageBeatMeasures::initialCursors();
  AverageBeatMeasures::Measures measures = AverageBeatMeasures::initialMeasures();
  int hotCursor = -1;
  std::vector<std::string> stageTitles;
  std::vector<int> stageBlocks;
  bool showCM5 = false;
  int restCount = 0, exerciseCount = 0, recoveryCount = 0;

  std::unique_ptr<Ui::TFrameAverageView> ui;
  QTableWidget* table;
  QWidget* pbAverageBeat;
};
