#pragma once
// One lead of the recording as a page of rows of fixed length, one under the other, with
// each row's clock time at its left; a row with more samples than pixels shows the
// minimum-to-maximum range of each pixel column.
#include <vector>

#include "TfrCustomGraphicView.h"

class TSignal;

class TfrFullDisclosureView : public TfrCustomGraphicView {
 public:
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrFullDisclosureView>(*this); }

  void setStartTime(double seconds) { startTime = seconds; }
  // Rows shorter than 10 s are ignored.
  void setRowLength(double seconds) {
    if (seconds >= 10.0) rowLength = seconds;
  }
  // Counts below 1 are ignored.
  void setRowCount(int rows) {
    if (rows > 0) rowCount = rows;
  }
  void setGain(double value) { gain = value; }
  void setDateTime(double days) { dateTime = days; }
  // Copies the page (row count x row length from the start time) of one lead; no signal
  // or a lead it lacks leaves the view without samples.
  void setSignal(TSignal* signal, int lead);

  // Minimum and maximum of each of `columns` columns over `count` samples, neighbouring
  // columns sharing their boundary sample; long columns are read every few samples.
  // Nothing is written when either count is 0 or there are fewer samples than columns.
  static void decimateMinMax(const short* samples, int count, int columns, short* minima, short* maxima);

  std::vector<std::vector<short>> samples;  // one lead
  int samplingRate = 0;
  int resolution = 0;
  double rangeMinimum = 0.0;
  double rangeMaximum = 0.0;
  double startTime = 0.0;
  double rowLength = 30.0;
  int rowCount = 40;
  double gain = 2.5;  // height of the converter's full range in lead heights
  double dateTime = 0.0;

 protected:
  void CustomDraw(QPainter& canvas) override;

 private:
  void drawRowLabels(QPainter& canvas, QRect rect) const;
  void drawTraces(QPainter& canvas, QRect rect) const;
};
