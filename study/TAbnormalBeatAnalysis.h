#pragma once
// Counts the beats of one basic beat type and groups consecutive ones: two in a row are
// a pair, three or more a run ("taquicardia"). A run still open at the last beat is
// counted only in the beat totals.
#include "TCountGroupTrend.h"
#include "TErgoAnalysis.h"
#include "TEvent.h"
#include "TEventList.h"
#include "TValue.h"

class TAbnormalBeatAnalysis : public TErgoAnalysis {
 public:
  // type: basic beat type code looked for (1 ventricular, 3 supraventricular).
  explicit TAbnormalBeatAnalysis(int type);

  void reset() override;
  void processBeat(const TBeat& beat) override;
  void finish() override {}

 private:
  void endRun(double time);

  int type;
  int runLength = 0;
  double runStart = 0.0;

  TValue* totalCount;
  TValue* pairCount;
  TValue* runCount;
  TEvent* maxRun;
  TCountGroupTrend* totalCountPerHour;
  TCountGroupTrend* pairCountPerHour;
  TCountGroupTrend* runCountPerHour;
  TCountGroupTrend* eventsPerMinute;
  TEventList* pairEvents;
  TEventList* runEvents;
};
