#pragma once
// The resting ECG: a strip or the twelve-lead card in one or two columns, each column
// showing the whole strip, with switches for the clock labels, the grid and the
// calibration pulse; no beat marks, only the mean heart rate.
#include "StripViewBase.h"

class TfrEcgView : public StripViewBase {
 public:
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrEcgView>(*this); }

  unsigned char oneColumn = 0;
  unsigned char showTimeScale = 1;
  unsigned char showGrid = 1;
  unsigned char showCalibration = 1;

 protected:
  void CustomDraw(QPainter& canvas) override;

 private:
  int columns() const { return oneColumn ? 1 : 2; }
  // Rows per column: at least one, so that a lead fewer than the columns still has a row.
  int rowsPerColumn() const;
  void drawGrid(QPainter& canvas, QRect rect) const;
  void drawTraces(QPainter& canvas, QRect rect) const;
  void drawTimeLabels(QPainter& canvas, QRect rect) const;
  void drawLeadLabels(QPainter& canvas, QRect rect) const;
};
