#pragma once
// An ECG strip of chosen leads on ECG paper, each trace followed by a calibration pulse,
// with lead names, clock labels, a mark with the RR interval above every beat and the
// strip's mean heart rate; in one column, or in two that both show the strip's first half.
#include "StripViewBase.h"

class TfrSignalView : public StripViewBase {
 public:
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrSignalView>(*this); }

  unsigned char twoColumns = 0;

  // Seconds a strip `width` report units wide shows at the paper speed of 25 mm/s.
  static double secondsAcross(double width);

  // Seconds of recording that each column's trace shows before its calibration pulse, for
  // a strip of `stripLength` seconds of `signal`: strips that start this far apart show
  // every sample once.
  static double tracedSeconds(const TSignal& signal, double stripLength, bool twoColumns);

  // Left edges of labels `widths` wide beside marks `2 a` wide at `marks` (pixels, left to
  // right) in a row from `left` to `right`: after the mark when the label ends before the
  // next mark or the row's end, else before it when that clears the mark and the label
  // before; -1 for a label that fits neither. `centred`: centred under the mark when that
  // clears the label before and the row's end.
  static std::vector<int> labelPlaces(const std::vector<int>& marks, const std::vector<int>& widths,
                                      bool centred, int left, int right, int a);

 protected:
  void CustomDraw(QPainter& canvas) override;

 private:
  // Samples a column's trace draws of the m each lead holds over the strip length.
  static int tracedSamples(int m, double stripLength, bool twoColumns);
  void drawTraces(QPainter& canvas, QRect rect, double bigSquare) const;
  void drawTimeLabels(QPainter& canvas, QRect rect) const;
  void drawLeadLabels(QPainter& canvas, QRect rect, double bigSquare) const;
  void drawMarks(QPainter& canvas, QRect rect) const;
};
