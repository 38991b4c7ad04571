#pragma once
// One beat (an averaged beat of one lead and stage) stretched over the whole view on ECG
// paper, drawn about raw value 0 at the middle, moved as little as keeps it inside (a beat
// too tall keeps its top inside).
#include <vector>

#include "TfrCustomGraphicView.h"

class TfrSingleBeatView : public TfrCustomGraphicView {
 public:
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrSingleBeatView>(*this); }

  // Copies `count` raw samples (none for a null pointer) with the signal's scale.
  void setBeat(const double* beat, int count, int rate, int bits, double minimum, double maximum,
               double scale);

  std::vector<double> samples;
  int samplingRate = 0;
  int resolution = 0;
  double rangeMinimum = 0.0;
  double rangeMaximum = 0.0;
  double amplitudeScale = 1.0;  // millivolts per 10 grid millimetres

 protected:
  void CustomDraw(QPainter& canvas) override;
};
