// TOnlineQRSDetector: the leads searched for a QRS where the rhythm puts a beat, one that no lead's
// detector marked or that a steeper detection beside it displaced.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "BeatsInDoubt.h"
#include "TOnlineQRSDetector.h"
#include "TSignal.h"

namespace {

// A candidate at least half as steep as the usual QRS in leads quiet between beats (their slopes
// there under a fifth of it), where steepness tells a QRS from noise, is a beat missed rather than
// noise where the usual RR leaves no room: in a premature beat's pause (which else holds none but
// one shaped like the beats kept, the second beat of a couplet or of a run), and, shaped like a
// morphology kept, where it lies at RRs the rhythm has had from both ends (not the step where a
// looped recording joins). In bigeminy and trigeminy the upper quartile of the RRs, even their
// median, is the pause after the ventricular beats, and a sinus beat missed before a ventricular
// one leaves an interval shorter than either would hold.
constexpr double steepEnough = 0.5;
// Where the rhythm puts a beat, the leads are searched for a QRS within two widths of the rhythm's
// kernel about that time, at least `QrsShapes::likeInNoise` like a morphology kept: the noise that
// hid it from every lead's detector distorts its shape too.
constexpr double searchWidths = 2.0;

}  // namespace

bool TOnlineQRSDetector::isSteepInQuietLeads(const Candidate& candidate) {
  return candidate.strength >= steepEnough && candidate.leastNoise < LeadQuality::quietBelow;
}

void TOnlineQRSDetector::searchMissedQrs(double next) {
  const double usual = usualRR();
  if (!lastBeat.valid || usual <= 0 || !shapes) return;
  const double last = lastBeat.getMeasure(0, TBeat::fiducialTime);
  const double span = next - last;
  const long slots = std::lround(span / roomRR()) - 1;
  if (slots < 1 || isPrematurePause(span)) return;
  // A regular run brings its own rhythm.
  const std::vector<bool> run = regularRun();
  if (std::find(run.begin(), run.end(), true) != run.end()) return;
  for (long k = 1; k <= slots; ++k) {
    std::optional<Candidate> found =
        findQrsNear(last + span * static_cast<double>(k) / static_cast<double>(slots + 1));
    if (found && !standsInDoubt(*found)) holdFound(*found);
  }
}

bool TOnlineQRSDetector::standsInDoubt(const Candidate& found) const {
  return std::any_of(inDoubt.begin(), inDoubt.end(),
                     [&](const auto& doubt) { return isSamePlace(doubt.second.fiducial, found.fiducial); });
}

void TOnlineQRSDetector::holdFound(const Candidate& found) {
  TBeat beat = newBeat(found.records, found.takingPart, signal->sampleToTime(found.fiducial));
  setRate(beat, false, true);
  holdInDoubt(beat, found, 0.0);
}

std::optional<TOnlineQRSDetector::Candidate> TOnlineQRSDetector::findQrsNear(double expected) {
  const double within = searchWidths * BeatsInDoubt::relativeWidth * usualRR();
  // Probes a shift apart cover the place; the likeliest is put on its QRS as the kept beats are.
  std::optional<Candidate> best;
  for (int at = signal->timeToSample(expected - within); at <= signal->timeToSample(expected + within);
       at += shapes->shiftReach()) {
    Candidate probe;
    probe.fiducial = at;
    judge(probe);
    if (probe.cleanLeads > 0 && (!best || rank(probe) > rank(*best))) best = std::move(probe);
  }
  if (!best) return std::nullopt;
  Candidate found;
  found.fiducial = best->fiducial + shapes->match(best->shape, best->clean).shift;
  judge(found);
  if (found.cleanLeads == 0 || found.likeness < QrsShapes::likeInNoise || found.strength < steepEnough ||
      !isInSpan(signal->sampleToTime(found.fiducial)))
    return std::nullopt;
  // Its clean leads mark it; no lead's detector delineated it.
  found.takingPart = found.clean;
  for (int c = 0; c < maxLeads; ++c)
    if (found.clean[c]) found.records[c].fiducial = found.fiducial;
  return found;
}

bool TOnlineQRSDetector::holdsRhythmQrsBeside(const Candidate& candidate, double t) {
  const double usual = usualRR();
  if (usual <= 0) return false;
  const double last = lastBeat.getMeasure(0, TBeat::fiducialTime);
  const std::vector<double> rrs = recentRRs();
  if (BeatsInDoubt::isUsual(t - last, rrs)) return false;
  // A candidate in doubt at an RR the rhythm has had, unless the candidate lies at one from any.
  bool onRhythm = false;
  for (const auto& doubt : inDoubt) {
    const double at = doubt.first.getMeasure(0, TBeat::fiducialTime);
    if (BeatsInDoubt::isUsual(t - at, rrs)) return false;
    onRhythm = onRhythm || BeatsInDoubt::isUsual(at - last, rrs);
  }
  if (onRhythm) return true;
  if (!lastOnRhythm()) return false;
  const std::optional<Candidate> found = findQrsNear(last + usual);
  if (!found || found->likeness <= candidate.likeness || isSamePlace(found->fiducial, candidate.fiducial) ||
      standsInDoubt(*found))
    return false;
  holdFound(*found);
  return true;
}
