/*
 * Stores the classification before calling reset(), and looks up a beat's class, giving null for
 * ids below 1 or without a classification.
 */
#include "TErgoAnalysis.h"

#include "TBeat.h"
#include "TBeatClassification.h"

void TErgoAnalysis::begin(TBeatClassification* classification) {
  this->classification = classification;
  reset();
}

TBeatClass* TErgoAnalysis::getBeatClass(const TBeat& beat) const {
  return beat.classId > 0 && classification ? classification->getClass(beat.classId) : nullptr;
}
