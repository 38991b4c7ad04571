#pragma once
// The resting ECG: a strip or the twelve-lead card in one or two columns, each column
// showing the whole strip, with switches for the clock labels, the grid and the
// calibration pulse; no beat marks, only the mean heart rate, placed clear of the traces.
#include <QPolygon>
#include <vector>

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
  // A lead's trace and its calibration pulse, which starts where the trace stops (`end`,
  // from the view's left) and is `window` pixels long (0: none).
  struct Trace {
    QPolygon points;
    double end = 0.0;
    int baseline = 0;
    double window = 0.0;
    int halfHeight = 0;
    QRect pulse() const;
  };
  std::vector<Trace> traces(QRect rect) const;
  void drawTraces(QPainter& canvas, QRect rect, const std::vector<Trace>& traces) const;
  // The top left of a label of `size` at the strip's top right, or as far right in the
  // strip's right half as the traces leave it room at the top, or else at the bottom of the
  // left half (the report prints its paper legends over the bottom right); the top right
  // when the traces leave no room.
  QPoint clearPlace(QRect rect, QSize size, const std::vector<Trace>& traces) const;
  void drawTimeLabels(QPainter& canvas, QRect rect) const;
  void drawLeadLabels(QPainter& canvas, QRect rect) const;
};
