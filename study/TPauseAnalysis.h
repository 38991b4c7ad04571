#pragma once
// Records every RR interval longer than a threshold as a pause that ends at its beat.
#include "TCountGroupTrend.h"
#include "TErgoAnalysis.h"
#include "TEventList.h"
#include "TValue.h"

class TPauseAnalysis : public TErgoAnalysis {
 public:
  // threshold: the longest RR (s) that is not a pause.
  explicit TPauseAnalysis(double threshold);

  void reset() override;
  void processBeat(const TBeat& beat) override;
  void finish() override {}

 private:
  double threshold;

  TValue* pauseCount;
  TCountGroupTrend* pauseCountPerHour;
  TEventList* pauseEvents;
};
