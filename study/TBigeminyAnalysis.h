#pragma once
// Episodes of bigeminy, normal and ventricular beats alternating: recorded once
// N V N V N has been seen and the pattern then breaks. The episode starts at its first
// V (time minus duration).
#include "TPatternAnalysis.h"

class TBigeminyAnalysis : public TPatternAnalysis {
 public:
  TBigeminyAnalysis();
};
