#pragma once
// Episodes of bradycardia and tachycardia: beats whose heart rate stays below or above
// a limit for at least minimumDuration seconds, from the first beat to the beat that
// ends the episode. A rate equal to a limit is normal; an episode still open at the last
// beat is not recorded.
#include "TCountGroupTrend.h"
#include "TErgoAnalysis.h"
#include "TEventList.h"
#include "TSumGroupTrend.h"

class TArrhythmiaAnalysis : public TErgoAnalysis {
 public:
  static constexpr double minimumDuration = 5.0;

  // Limits in beats per minute.
  TArrhythmiaAnalysis(int bradycardiaLimit, int tachycardiaLimit);

  void reset() override;
  void processBeat(const TBeat& beat) override;
  void finish() override {}

 private:
  enum Mode { none, bradycardia, tachycardia };

  // The results of one kind of episode.
  struct Episodes {
    TEventList* events;
    TCountGroupTrend* countPerHour;
    TSumGroupTrend* beatCountPerHour;
  };

  // Counts the beat into the open episode while `inside`; otherwise ends the episode,
  // recording it when it lasted long enough.
  void follow(bool inside, double time, const Episodes& episodes);

  int bradycardiaLimit;
  int tachycardiaLimit;
  Mode mode = none;
  int beatCount = 0;
  double start = 0.0;

  Episodes brady;
  Episodes tachy;
};
