#pragma once
// Base of the analyses that find episodes of a repeating beat pattern with a small state
// machine over beat symbols: N (class of basic type 0), V (basic type 1) and X (anything
// else, unclassified beats included). An episode is recorded when the pattern breaks in
// a closing state; one still open at the last beat is not recorded.
#include <span>
#include <string>

#include "TCountGroupTrend.h"
#include "TErgoAnalysis.h"
#include "TEventList.h"
#include "TValue.h"

class TPatternAnalysis : public TErgoAnalysis {
 public:
  enum Symbol { normal = 0, ventricular = 1, other = 2 };

  // One state of the machine and what it does with the beat processed in it.
  struct State {
    int next[3];             // next state after N, V and X
    int startDurations = 0;  // above 0: episode start := beat time - this many beat durations
    bool setsLast = false;   // episode end := beat time
    int needed = -1;         // a closing state: the symbol that keeps the episode open
  };

  void reset() override;
  void processBeat(const TBeat& beat) override;
  void finish() override {}

 protected:
  // Results "<prefix>_COUNT", "<prefix>_COUNT_PER_HOUR" and "<prefix>_EVENTS". The table
  // must outlive the analysis.
  TPatternAnalysis(std::span<const State> table, const std::string& prefix,
                   const std::string& countDescription, const std::string& eventsDescription);

 private:
  Symbol symbolOf(const TBeat& beat) const;
  void closeEpisode();

  std::span<const State> table;
  int state = 0;
  double start = 0.0;
  double last = 0.0;

  TValue* count;
  TCountGroupTrend* countPerHour;
  TEventList* events;
};
