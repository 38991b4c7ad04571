#pragma once
// Fixed 35 Hz low-pass over the live signal (the averager's input), into a ring of
// 100 input blocks; reads no setting.
#include "TECGStreamFilter.h"

class TECGLowpassStreamFilter {
 public:
  explicit TECGLowpassStreamFilter(TSignal* input);

  void process() { lowpass.filter->process(); }

  TSignal* output = nullptr;

 private:
  TECGStreamFilter::Stage lowpass;
};
