/*
 * Drives a set of analyses through begin, one processBeat per beat, and finish. Beats come either
 * from run, which walks a stored beat list itself, or from an attached detector through
 * beatDetected between begin and end; both paths meet in dispatchBeat. A detector still held at
 * destruction is detached there, so it keeps no pointer to a dead observer.
 */
#include "TErgoAnalyzer.h"

#include "TBeat.h"
#include "TBeatClassification.h"
#include "TBeatList.h"
#include "TErgoAnalysis.h"
#include "TOnlineQRSDetector.h"

TErgoAnalyzer::~TErgoAnalyzer() {
  if (detector) detector->removeObserver(this);
}

void TErgoAnalyzer::beatDetected(TOnlineQRSDetector*, TBeat* beat) {
  dispatchBeat(*beat);
}

void TErgoAnalyzer::begin(TBeatClassification* classification, TOnlineQRSDetector* detector) {
  this->detector = detector;
  if (detector) detector->addObserver(this);
  for (TErgoAnalysis* analysis : analyses) analysis->begin(classification);
}

void TErgoAnalyzer::dispatchBeat(const TBeat& beat) {
  for (TErgoAnalysis* analysis : analyses) analysis->processBeat(beat);
}

void TErgoAnalyzer::end() {
  if (detector) detector->removeObserver(this);
  detector = nullptr;
  for (TErgoAnalysis* analysis : analyses) analysis->finish();
}

void TErgoAnalyzer::run(TBeatClassification* classification) {
  const int total = classification->countBeats("");
  begin(classification, nullptr);
  for (IErgoAnalyzerObserver* observer : observers) observer->analysisStarted(total);

  TBeatList* beats = classification->getBeatList();
  int processed = 0;
  TBeat beat;
  for (bool read = beats->getFirst(beat); read; read = beats->getNext(beat.id, beat)) {
    if (!beat.valid) continue;
    dispatchBeat(beat);
    // Counts dispatched beats only: with 2500 valid beats the observers hear 1000 and 2000, then
    // analysisFinished.
    if (++processed % progressStep == 0)
      for (IErgoAnalyzerObserver* observer : observers) observer->analysisProgress(processed);
  }

  end();
  for (IErgoAnalyzerObserver* observer : observers) observer->analysisFinished();
}
