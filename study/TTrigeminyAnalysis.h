#pragma once
// Episodes of trigeminy, two normal beats then a ventricular one, repeated: recorded
// once N N V N N V N has been seen and the pattern then breaks. The episode starts two
// beat durations before its first V.
#include "TPatternAnalysis.h"

class TTrigeminyAnalysis : public TPatternAnalysis {
 public:
  TTrigeminyAnalysis();
};
