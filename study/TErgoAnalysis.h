#pragma once
// An arrhythmia analysis: reset, fed the valid beats of a recording in time order, and
// finished. It fills its own named results, which it creates at construction.
#include "TResultMap.h"

class TBeat;
class TBeatClass;
class TBeatClassification;

class TErgoAnalysis {
 public:
  TErgoAnalysis() = default;
  virtual ~TErgoAnalysis() = default;
  TErgoAnalysis(const TErgoAnalysis&) = delete;
  TErgoAnalysis& operator=(const TErgoAnalysis&) = delete;

  // Keeps the classification (not owned) for the run, then resets.
  void begin(TBeatClassification* classification);

  // Back to the empty start state: results and scanning state.
  virtual void reset() = 0;
  virtual void processBeat(const TBeat& beat) = 0;
  virtual void finish() = 0;

  TBeatClassification* classification = nullptr;
  TResultMap results;

 protected:
  // The beat's morphology class: null for an unclassified or deleted beat, an id the
  // classification does not hold, or no classification.
  TBeatClass* getBeatClass(const TBeat& beat) const;
};
