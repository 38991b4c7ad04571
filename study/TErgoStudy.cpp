/*
 * Holds a study's beat edits and its analysis run. An edit keeps three things in step: the beat's
 * state in the beat list, its class membership and the RR intervals around it. An RR is stored in
 * the later beat of a pair, so deleting or restoring a beat also rewrites the next valid one; a
 * value of 0 or less means no interval is known. Completed edits pass through edited, which marks
 * the analyses stale until analyze runs again.
 */
#include "TErgoStudy.h"

#include <algorithm>

#include "ErgoError.h"
#include "TErgoAnalyzer.h"

TErgoStudy::TErgoStudy()
    : resultSet(std::make_unique<TErgoResultSet>()), protocol(std::make_unique<TErgoProtocol>()) {}

void TErgoStudy::registerAnalysis(const std::string& name, TErgoAnalysis* analysis) {
  if (!analyses.try_emplace(name, analysis).second)
    throw ErgoError("ya existe un análisis registrado con el mismo nombre");
}

TErgoAnalysis* TErgoStudy::getAnalysis(const std::string& name) const {
  const auto found = analyses.find(name);
  return found == analyses.end() ? nullptr : found->second;
}

void TErgoStudy::analyze(IErgoAnalyzerObserver* observer) {
  TErgoAnalyzer analyzer;
  for (const auto& [name, analysis] : analyses) analyzer.addAnalysis(analysis);
  if (observer) analyzer.addObserver(observer);
  analyzer.run(classification);
  // Set before the notification so that observers already see the study as analysed.
  analysed = true;
  notifyStudyAnalysed();
}

// Deleted beats are read into `out` on the way, so its content means nothing when the result is
// false.
bool TErgoStudy::findNextValid(int k, TBeat& out) {
  for (int i = k; beatList->getNext(i, out); ++i)
    if (out.valid) return true;
  return false;
}

bool TErgoStudy::findPreviousValid(int k, TBeat& out) {
  for (int i = k; beatList->getPrevious(i, out); --i)
    if (out.valid) return true;
  return false;
}

double TErgoStudy::rrBetween(const TBeat& later, const TBeat& earlier) const {
  double best = 0.0;
  for (int c = 0; c < signal->getChannelCount(); ++c) {
    // Both beats use the same measure within a lead, so an R wave is not subtracted from a
    // fiducial point.
    const int m = later.hasMeasure(c, TBeat::rWaveTime) && earlier.hasMeasure(c, TBeat::rWaveTime)
                      ? TBeat::rWaveTime
                      : TBeat::fiducialTime;
    const double d = later.getMeasure(c, m) - earlier.getMeasure(c, m);
    // A `best` of 0 means nothing found yet: differences of 0.82, -0.10 and 0.80 give 0.80.
    if (d > 0 && (best == 0 || d < best)) best = d;
  }
  return best;
}

void TErgoStudy::updateRR(TBeat& beat, double rr) {
  beat.setGlobalValue(TBeat::rrInterval, rr);
  beatList->updateBeat(beat);
  if (beat.classId <= 0) return;
  if (TBeatClass* beatClass = classification->getClass(beat.classId)) beatClass->recomputeRR();
}

void TErgoStudy::leaveClass(int beatIndex, int classId) {
  if (classId == TBeatClass::unclassifiedId) {
    classification->getUnclassifiedClass()->removeBeat(beatIndex);
    return;
  }
  TBeatClass* beatClass = classification->getClass(classId);
  if (!beatClass) return;
  beatClass->removeBeat(beatIndex);
  if (beatClass->getMemberCount() == 0) classification->deleteClass(classId);
}

void TErgoStudy::edited() {
  analysed = false;
  classesUnsaved = true;
  notifyStudyChanged();
}

void TErgoStudy::deleteBeat(int i) {
  TBeat beat;
  if (!beatList->getBeat(i, beat) || !beat.valid || beat.classId < 0) return;
  beatList->deleteBeat(i);
  TBeat next;
  if (findNextValid(i, next)) {
    // A beat without an RR follows noise: no RR is made across it.
    const bool afterNoise =
        beat.getGlobalValue(TBeat::rrInterval) <= 0 || next.getGlobalValue(TBeat::rrInterval) <= 0;
    TBeat previous;
    // The next beat's interval now reaches back over the deleted one: with R waves at 1.0, 1.8 and
    // 2.6, deleting the middle beat turns 0.8 into 1.6. Without a previous valid beat it becomes
    // 0.
    updateRR(next, !afterNoise && findPreviousValid(i, previous) ? rrBetween(next, previous) : 0.0);
  }
  // `beat` was read before the deletion, so it still names the class to leave.
  leaveClass(i, beat.classId);
  classification->getDeletedClass()->addBeat(i);
  edited();
}

void TErgoStudy::restoreBeat(int i) {
  TBeat beat;
  if (!beatList->getBeat(i, beat) || (beat.valid && beat.classId >= 0)) return;
  beatList->restoreBeat(i);
  // Read again because updateRR writes this whole copy back, and the first one predates the
  // restoration.
  beatList->getBeat(i, beat);
  TBeat previous;
  const bool hasPrevious = findPreviousValid(i, previous);
  TBeat next;
  const bool hasNext = findNextValid(i, next);
  // Noise lies somewhere between the beats around it when the next one has no RR: the
  // restored beat gets none either, and no RR is made across the noise.
  if (hasPrevious && hasNext && next.getGlobalValue(TBeat::rrInterval) <= 0) {
    updateRR(beat, 0.0);
  } else {
    updateRR(beat, hasPrevious ? rrBetween(beat, previous) : 0.0);
    // Undoes the widening made by a deletion: the next interval shrinks from 1.6 to 0.8 in the
    // same example.
    if (hasNext) updateRR(next, rrBetween(next, beat));
  }
  classification->getDeletedClass()->removeBeat(i);
  classification->getUnclassifiedClass()->addBeat(i);
  edited();
}

void TErgoStudy::reclassifyBeat(int i, const std::string& label) {
  TBeat beat;
  if (!beatList->getBeat(i, beat) || !beat.valid || beat.classId < 0) return;
  // Has to precede leaveClass, which may delete the beat's old class when this was its last
  // member.
  classification->checkLabel(label);
  leaveClass(i, beat.classId);
  TBeatClass* target = classification->createNewClass();
  classification->labelClass(target->getId(), label);
  target->addBeat(i);
  edited();
}

void TErgoStudy::setClassLabel(int classId, const std::string& label) {
  classification->labelClass(classId, label);
  edited();
}

void TErgoStudy::removeObserver(IErgoStudyObserver* observer) {
  std::erase(observers, observer);
}

void TErgoStudy::notifyStudyChanged() {
  // Observers must not add or remove observers from this callback, since changing the vector would
  // invalidate the loop.
  for (IErgoStudyObserver* observer : observers) observer->studyChanged(this);
}

void TErgoStudy::notifyStudyAnalysed() {
  for (IErgoStudyObserver* observer : observers) observer->studyAnalysed(this);
}
