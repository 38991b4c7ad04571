#include "TOnlineQRSDetector.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "BeatsInDoubt.h"
#include "Median.h"
#include "PredictedQt.h"
#include "TBeatList.h"
#include "TSignal.h"

namespace {

void clearRecord(TOnlineQRSDetector::BeatData& record) {
  record = TOnlineQRSDetector::BeatData{};
}

// Beat acceptance, in s: a beat this close to another is the same QRS.
constexpr double sameQrsWithin = 0.25;
// Lead records within this of the earliest are one QRS, s.
constexpr double fusionWindow = 0.075;
// A lead's beat not yet recorded holds the fusion back while it is at most this old, s: a lead
// that finds no next beat for so long (flat, saturated, in noise) holds back no other.
constexpr double leadWaitLimit = 3.0;
// While the rhythm is learnt (see buildBeat), a candidate under `learningFloor` of the steepest is
// learnt only as an ectopic beat plainly shown: by most clean leads, in quiet leads, at least
// `weakestFilling` steep, past the QT the last RR predicts of the last beat (where the ventricles
// may beat again), and as tall as that beat's QRS (a ventricular beat depolarises the whole
// ventricles, most often taller; a P wave, of the atria, is a fraction). A wide ventricular beat
// may be under half as steep as a narrow QRS; a bigeminy or trigeminy from the first beats learnt
// without it is learnt at a slower rhythm, whose RRs then leave no room for any of its ventricular
// beats.
constexpr double learningFloor = 0.5;
constexpr std::size_t recentBeatCount = 8;

// Shares of the clean leads showing a QRS: under the least the beat is dropped, under
// `doubtfulShare` it is in doubt.
constexpr double minQrsLeadShare = 0.2;
constexpr double doubtfulShare = 0.6;
// Several clean leads show a QRS about as steep as they usually do (breathing changes it by a
// fraction), and an ectopic QRS steeper or shaped like one kept: what they show less steep than
// `weakestQrs` and unlike every morphology kept is a P or T wave, a step or noise. The floor lies
// under half, as noise over all leads lowers the leads' combined slope of a QRS. One or two leads
// may see a QRS small, across its axis. Once such candidates have been dropped for `longestDoubt`
// with no beat kept, they wait in doubt as before: a QRS that changed at once, smaller and of a
// new shape (electrodes moved, a bundle-branch block), is then kept and learnt.
constexpr int severalLeads = 3;
constexpr double weakestQrs = 0.4;
// However few leads show it, a candidate in doubt less steep than `weakestFilling` and unlike
// every morphology kept is no heartbeat the rhythm needs: it fills no interval (noise kept so
// would shorten the rhythm learnt and make room for more), until such candidates have been
// refused for `longestDoubt` with no beat kept.
constexpr double weakestFilling = 0.3;
// A detection less steep than this share of the usual QRS and less like the last beats
// than this is in doubt.
constexpr double weakBelow = 0.7;
constexpr double unlikeBelow = 0.9;
// Beats in doubt are decided at the next beat not in doubt, or once they span this long, s;
// an interval this much longer than the upper quartile of the last RRs holds no beat.
constexpr double longestDoubt = 3.0;
constexpr double ordinaryUpTo = 1.25;
// Three or more beats in a row at a regular interval (each as near the first as the rhythm's
// kernel is wide), of one shape and shown by most clean leads, are a salvo or a tachycardia,
// however few beats the rhythm before them would put there: noise seldom repeats a shape at a
// steady rate. The last beat kept may open the run; its beats in doubt rank above any other.
constexpr std::size_t runLeast = 3;
constexpr double runRank = 10.0;

}  // namespace

TOnlineQRSDetector::TOnlineQRSDetector() {
  lastBeat.valid = false;
}

TOnlineQRSDetector::~TOnlineQRSDetector() = default;

void TOnlineQRSDetector::setSignal(TSignal* newSignal, double newStart, double newEnd) {
  signal = newSignal;
  nextSample = signal->timeToSample(newStart);
  beatCount = 0;
  keptCount = 0;
  start = newStart;
  end = newEnd > newStart ? newEnd : 0.0;
  rrAverager = std::make_unique<TAverager>(8);
  lastAveraged = 0;
  lastBeat.valid = false;
  inDoubt.clear();
  keptRRs.clear();
  quality.assign(std::min(signal->getChannelCount(), maxLeads), LeadQuality(signal->getSampleRate()));
  amplitudes.assign(quality.size(), LeadAmplitude());
  recentBeats.clear();
  shapes.emplace(signal->getSampleRate());
  waiting.reset();
  rival.reset();
  decided.reset();
  afterNoise = false;
  droppingSince.reset();
  sureHeld = 0;
  lastRank = 0.0;
}

void TOnlineQRSDetector::reset() {
  for (auto& queue : leadQueues) queue.clear();
  rrAverager.reset();
  waiting.reset();
  rival.reset();
}

void TOnlineQRSDetector::finish() {
  decideWaiting(nullptr);
  waiting.reset();
}

void TOnlineQRSDetector::decideWaiting(const Candidate* next) {
  if (!waiting) return;
  decided = waiting->fiducial;
  buildBeat(*waiting, rival && isSameQrs(rival->fiducial, waiting->fiducial) ? &*rival : nullptr, next);
  rival.reset();
}

double TOnlineQRSDetector::getProcessedTime() const {
  return static_cast<double>(nextSample) / signal->getSampleRate();
}

double TOnlineQRSDetector::getDelay() const {
  return static_cast<double>(delay) / signal->getSampleRate();
}

void TOnlineQRSDetector::removeObserver(IOnlineQRSDetectorObserver* observer) {
  std::erase(observers, observer);
}

void TOnlineQRSDetector::process() {
  const int to = signal->getSampleCount() - delay;
  if (nextSample >= to) return;
  const int leads = std::min(signal->getChannelCount(), maxLeads);
  // A lead writes at most one record per accepted beat, and beats are 0.15 s apart.
  const std::size_t room = std::max(signal->getBlockSize(), to - nextSample + 1);
  buffers.resize(leads);
  std::vector<int> counts(leads);
  for (int i = 0; i < leads; ++i) {
    if (buffers[i].size() < room) buffers[i].resize(room);
    counts[i] = processChannel(i, nextSample, to, buffers[i].data());
  }
  fuseLeads(buffers, counts, to);
  nextSample = to;
}

void TOnlineQRSDetector::fuseLeads(const std::vector<std::vector<BeatData>>& records,
                                   const std::vector<int>& counts, int scanned) {
  const int leads = static_cast<int>(counts.size());
  for (int i = 0; i < leads; ++i)
    for (int k = 0; k < counts[i]; ++k) {
      // The onsets and ends are not carried.
      BeatData copy = records[i][k];
      copy.qrsOnset = copy.qrsEnd = copy.pOnset = copy.pEnd = copy.tOnset = copy.tEnd = absent;
      leadQueues[i].push_back(copy);
    }

  const int window = static_cast<int>(fusionWindow * signal->getSampleRate());
  // A lead's record from before the waiting candidate's QRS came late: that QRS is decided.
  if (waiting) {
    const int limit = waiting->fiducial - static_cast<int>(sameQrsWithin * signal->getSampleRate());
    for (int i = 0; i < leads; ++i)
      while (!leadQueues[i].empty() && leadQueues[i].front().fiducial < limit) leadQueues[i].pop_front();
  }
  for (;;) {
    bool enough = false;
    int earliest = -1;
    for (int i = 0; i < leads; ++i) {
      if (leadQueues[i].size() >= 2) enough = true;
      if (leadQueues[i].empty()) continue;
      if (earliest < 0 || leadQueues[i].front().fiducial < leadQueues[earliest].front().fiducial)
        earliest = i;
    }
    if (!enough) return;
    const int smallest = leadQueues[earliest].front().fiducial;
    // A lead that may still record a beat within the window holds the group back.
    const int stale = scanned - static_cast<int>(leadWaitLimit * signal->getSampleRate());
    for (int i = 0; i < leads; ++i) {
      const int pending = pendingBeat(i);
      if (pending > stale && pending <= smallest + window) return;
    }
    Flags takingPart{};
    std::vector<int> fiducials;
    for (int i = 0; i < leads; ++i)
      if (!leadQueues[i].empty() && leadQueues[i].front().fiducial <= smallest + window) {
        takingPart[i] = true;
        fiducials.push_back(leadQueues[i].front().fiducial);
      }
    std::sort(fiducials.begin(), fiducials.end());
    const int fiducial = fiducials[fiducials.size() / 2];

    Candidate candidate;
    candidate.takingPart = takingPart;
    candidate.fiducial = fiducial;
    for (int i = 0; i < leads; ++i) {
      if (takingPart[i]) candidate.records[i] = leadQueues[i].front();
      candidate.records[i].fiducial = fiducial;
    }
    for (int i = 0; i < leads; ++i)
      if (takingPart[i]) leadQueues[i].pop_front();
    offer(std::move(candidate));
  }
}

void TOnlineQRSDetector::offer(Candidate candidate) {
  const int rate = signal->getSampleRate();
  // A group that came after its QRS was decided is that QRS again.
  if (decided && isSameQrs(candidate.fiducial, *decided)) return;
  judge(candidate);
  if (waiting && std::abs(candidate.fiducial - waiting->fiducial) <= fusionWindow * rate) {
    // Leads' records that came late: the same QRS, placed where more leads place it.
    const auto leadCount = [](const Candidate& c) {
      return std::count(c.takingPart.begin(), c.takingPart.end(), true);
    };
    if (leadCount(candidate) > leadCount(*waiting)) {
      std::swap(candidate, *waiting);
      recentBeats.back() = waiting->fiducial;
    }
    for (int c = 0; c < maxLeads; ++c)
      if (candidate.takingPart[c] && !waiting->takingPart[c]) {
        waiting->records[c] = candidate.records[c];
        waiting->records[c].fiducial = waiting->fiducial;
        waiting->takingPart[c] = true;
      }
    return;
  }
  if (waiting && isSameQrs(candidate.fiducial, waiting->fiducial)) {
    // Two groups this close are one QRS and something else (a P or T wave, noise): the
    // steeper against the leads' usual QRS is the QRS, whichever came first. The other stays
    // at hand while it is shaped like the beats kept (see buildBeat).
    if (rank(candidate) > rank(*waiting)) {
      std::swap(candidate, *waiting);
      recentBeats.back() = waiting->fiducial;
    }
    if (rival && !isSameQrs(rival->fiducial, waiting->fiducial)) rival.reset();
    if (candidate.likeness >= unlikeBelow && (!rival || rank(candidate) > rank(*rival)))
      rival = std::move(candidate);
    return;
  }
  decideWaiting(&candidate);
  waiting = std::move(candidate);
  recentBeats.push_back(waiting->fiducial);
  if (recentBeats.size() > recentBeatCount) recentBeats.pop_front();
}

double TOnlineQRSDetector::rank(const Candidate& candidate) {
  return candidate.strength * (0.5 + 0.5 * candidate.likeness);
}

bool TOnlineQRSDetector::isPlainEctopic(const Candidate& candidate, double share, double t) const {
  if (!lastBeat.valid) return false;
  const double lastRR = lastBeat.getGlobalValue(TBeat::rrInterval);
  const double last = lastBeat.getMeasure(0, TBeat::fiducialTime);
  return lastRR > 0 && t - last >= predictedQt(lastRR) && share >= doubtfulShare &&
         candidate.leastNoise < LeadQuality::quietBelow && candidate.strength >= weakestFilling &&
         relativeHeight(candidate, signal->timeToSample(last)) >= 1.0;
}

void TOnlineQRSDetector::buildBeat(const Candidate& candidate, const Candidate* rival,
                                   const Candidate* next) {
  if (!beatList) return;
  Records records = candidate.records;
  const double t = signal->sampleToTime(candidate.fiducial);
  if (!isInSpan(t)) return;              // candidates are decided over 0.25 s apart: never the same QRS
  if (candidate.liveLeads == 0) return;  // flat or saturated: nothing to judge
  if (candidate.cleanLeads == 0) {
    resolveDoubts(t);
    rejectAsNoise(records, candidate.takingPart, t);
    return;
  }
  const double share = qrsLeadShare(records, candidate.clean);
  // What few clean leads' detectors found is another lead's noise unless the clean leads show it
  // as steep as a QRS (an ectopic beat, whatever its shape) or shaped like the last beats (a
  // beat too small there for their detectors).
  const bool unlike = candidate.likeness < unlikeBelow, weak = candidate.strength < weakBelow;
  if (share < minQrsLeadShare && weak && unlike) return;
  if (candidate.cleanLeads >= severalLeads && candidate.strength < weakestQrs &&
      candidate.likeness < QrsShapes::sameMorphology) {
    if (!droppingSince) droppingSince = t;
    if (t - *droppingSince <= longestDoubt) return;
  }
  // While the rhythm is learnt, what is not half as steep as the steepest is no QRS to learn, the
  // first candidate included, but for an ectopic beat plainly shown.
  if (usualRR() <= 0 && candidate.strength < learningFloor && !isPlainEctopic(candidate, share, t)) return;

  TBeat beat = newBeat(records, candidate.takingPart, t);

  if (!lastBeat.valid) {
    afterNoise = false;
    keepBeat(beat, candidate);
    return;
  }

  // A detection that few leads show, or that is neither as steep as the usual QRS nor
  // shaped like the last beats, is a beat only where the rhythm needs it: held with the
  // others in doubt until the next sure beat (or for at most `longestDoubt`), when as many
  // are kept as the gap needs and the rest, splitting ordinary RRs, are rejected. A sure beat
  // within the QT of one in doubt where the rhythm puts the next beat is held beside it: they
  // cannot both be heartbeats, and the sure one, a T wave or noise as often as not, would
  // otherwise leave the interval no room for the QRS. So is a sure beat off the rhythm beside a
  // QRS found where the rhythm puts the next beat, or beside beats in doubt of which one lies at
  // the rhythm's time. One within the QT of a QRS at the rhythm's time that ranks at least as high
  // waits alone in doubt, for the interval's room to decide. Up to a beat kept or a sure one held,
  // the leads are searched where the rhythm has room.
  const bool doubtful = (unlike && weak) || (share < doubtfulShare && (unlike || weak));
  const double sinceLast = t - lastBeat.getMeasure(0, TBeat::fiducialTime);
  bool hold = doubtful && usualRR() > 0;
  if (hold && !inDoubt.empty() && sinceLast > longestDoubt) resolveDoubts(t);
  const bool heldSure = !hold && sinceLast <= longestDoubt &&
                        (followsExpectedDoubt(t) || (!afterNoise && holdsRhythmQrsBeside(candidate, t)));
  if (heldSure) {
    hold = true;
    ++sureHeld;
  }
  if (!hold && !afterNoise && yieldsToRhythmQrs(candidate, t, next)) hold = true;
  if ((!hold || heldSure) && !afterNoise) searchMissedQrs(t);
  if (!hold && resolveDoubts(t))
    beat.setGlobalValue(TBeat::rrInterval, t - lastBeat.getMeasure(0, TBeat::fiducialTime));

  setRate(beat, !hold, !afterNoise);
  if (!hold) {
    afterNoise = false;
    keepBeat(beat, candidate);
    return;
  }
  holdInDoubt(beat, candidate, share);
  // The detection it outranked within 0.25 s, shaped like the beats kept (so shown by clean
  // leads) and more so than it, waits in doubt with it (no rule above drops what is so shaped):
  // the rhythm chooses.
  const double rivalAt = rival ? signal->sampleToTime(rival->fiducial) : 0.0;
  if (rival && rival->likeness > candidate.likeness && isInSpan(rivalAt)) {
    Records rivalRecords = rival->records;
    const double rivalShare = qrsLeadShare(rivalRecords, rival->clean);
    TBeat other = newBeat(rivalRecords, rival->takingPart, rivalAt);
    setRate(other, false, !afterNoise);
    holdInDoubt(other, *rival, rivalShare);
  }
  afterNoise = false;
}

bool TOnlineQRSDetector::isPrematurePause(double span) const {
  return span < ordinaryUpTo * quartile(recentRRs(), 3);
}

bool TOnlineQRSDetector::followsExpectedDoubt(double t) const {
  const double usual = usualRR();
  if (inDoubt.size() != 1 || usual <= 0) return false;
  const double doubt = inDoubt.front().first.getMeasure(0, TBeat::fiducialTime);
  const double last = lastBeat.getMeasure(0, TBeat::fiducialTime);
  return t - doubt < predictedQt(meanRecentRR()) &&
         std::abs(doubt - last - usual) <= BeatsInDoubt::relativeWidth * usual;
}

TBeat TOnlineQRSDetector::newBeat(const Records& records, const Flags& takingPart, double t) const {
  TBeat beat(beatCount, signal);
  setLeadMeasures(beat, records, takingPart, t);
  setExtent(beat, records);
  // The first beat after noise has no RR: the interval spans the noise.
  const double rr = afterNoise ? 0.0 : medianLeadRR(records, t);
  beat.setGlobalValue(TBeat::rrInterval, rr);
  beat.setGlobalValue(TBeat::meanRR, rr);
  beat.setGlobalValue(TBeat::heartRate, rr != 0.0 ? 60.0 / rr : 0.0);
  return beat;
}

void TOnlineQRSDetector::holdInDoubt(const TBeat& beat, const Candidate& candidate, double share) {
  const double t = beat.getMeasure(0, TBeat::fiducialTime);
  const auto later = std::find_if(inDoubt.begin(), inDoubt.end(), [&](const auto& doubt) {
    return doubt.first.getMeasure(0, TBeat::fiducialTime) > t;
  });
  inDoubt.emplace(later, beat, candidate)->second.share = share;
}

bool TOnlineQRSDetector::resolveDoubts(double next) {
  // A QRS found where the beat at `next` stands is that beat.
  const int nextAt = signal->timeToSample(next);
  std::erase_if(inDoubt, [&](const auto& doubt) { return isSamePlace(doubt.second.fiducial, nextAt); });
  if (inDoubt.empty()) return false;
  // As many of them are beats as the interval from the last beat to `next` holds usual RRs
  // less one: those the rhythm and their ranks make likeliest; the others are rejected.
  const double last = lastBeat.getMeasure(0, TBeat::fiducialTime);
  const double span = next - last;
  const std::vector<double> rrs = recentRRs();
  // A premature beat's pause holds none, unless one shaped like the beats kept, or steep in quiet
  // leads, waits in it.
  const auto fillsPause = [](const Candidate& c) {
    return c.likeness >= unlikeBelow || isSteepInQuietLeads(c);
  };
  const bool pause =
      isPrematurePause(span) && std::none_of(inDoubt.begin(), inDoubt.end(),
                                             [&](const auto& doubt) { return fillsPause(doubt.second); });
  const std::vector<bool> run = regularRun();
  const long inRun = std::count(run.begin(), run.end(), true);
  // Of a sure beat held beside a detection in doubt within its QT, one is a heartbeat.
  long room = std::max({inRun, static_cast<long>(sureHeld), pause ? 0 : std::lround(span / roomRR()) - 1});
  sureHeld = 0;
  // Where the usual RR leaves none, a steep QRS in quiet leads, of a morphology kept as far as the
  // noise lets it show, at the rhythm's RRs from both ends.
  const auto missed = [&](const auto& doubt) {
    const double t = doubt.first.getMeasure(0, TBeat::fiducialTime);
    return isSteepInQuietLeads(doubt.second) && doubt.second.likeness >= QrsShapes::likeInNoise &&
           BeatsInDoubt::isUsual(t - last, rrs) && BeatsInDoubt::isUsual(next - t, rrs);
  };
  if (room == 0 && std::any_of(inDoubt.begin(), inDoubt.end(), missed)) room = 1;
  const std::size_t beats =
      static_cast<std::size_t>(std::clamp<long>(room, 0, static_cast<long>(inDoubt.size())));
  const bool refusing = !droppingSince || next - *droppingSince <= longestDoubt;
  std::vector<double> times, ranks;
  for (std::size_t i = 0; i < inDoubt.size(); ++i) {
    const double t = inDoubt[i].first.getMeasure(0, TBeat::fiducialTime);
    const Candidate& candidate = inDoubt[i].second;
    times.push_back(t);
    if (refusing && !run[i] && candidate.strength < weakestFilling &&
        candidate.likeness < QrsShapes::sameMorphology) {
      if (!droppingSince) droppingSince = t;
      ranks.push_back(-std::numeric_limits<double>::infinity());
    } else {
      ranks.push_back(rank(candidate) + (run[i] ? runRank : 0.0));
    }
  }
  // The rhythm puts no beat within the QT of another, save in a regular run, which brings its
  // own, faster rhythm.
  const double apart = inRun > 0 ? sameQrsWithin : std::max(sameQrsWithin, predictedQt(meanRecentRR()));
  const std::vector<bool> chosen = BeatsInDoubt::choose(last, next, times, ranks, rrs, beats, apart);
  // Stored already: kept, or emitted rejected before it.
  const auto storedElsewhere = [&](std::size_t i) {
    for (std::size_t j = 0; j < inDoubt.size(); ++j)
      if (j != i && (chosen[j] || j < i) &&
          isSamePlace(inDoubt[j].second.fiducial, inDoubt[i].second.fiducial))
        return true;
    return false;
  };
  for (std::size_t i = 0; i < inDoubt.size(); ++i) {
    auto& [beat, candidate] = inDoubt[i];
    if (chosen[i]) {
      // The first beat after noise keeps its RR of 0.
      const double t = beat.getMeasure(0, TBeat::fiducialTime);
      const bool afterGap = beat.getGlobalValue(TBeat::rrInterval) == 0.0;
      if (!afterGap) beat.setGlobalValue(TBeat::rrInterval, t - lastBeat.getMeasure(0, TBeat::fiducialTime));
      setRate(beat, true, !afterGap);
      keepBeat(beat, candidate);
    } else if (!storedElsewhere(i)) {
      beat.valid = false;
      beat.classId = -1;
      emitBeat(beat);
    }
  }
  inDoubt.clear();
  return std::find(chosen.begin(), chosen.end(), true) != chosen.end();
}

std::vector<bool> TOnlineQRSDetector::regularRun() const {
  // Point 0 is the last beat kept, which a run may go on from; 1..n the beats in doubt.
  const std::size_t n = inDoubt.size() + 1;
  const auto time = [&](std::size_t i) {
    return i == 0 ? lastBeat.getMeasure(0, TBeat::fiducialTime)
                  : inDoubt[i - 1].first.getMeasure(0, TBeat::fiducialTime);
  };
  const auto shown = [&](std::size_t i) { return i == 0 || inDoubt[i - 1].second.share >= doubtfulShare; };
  std::vector<bool> run(inDoubt.size(), false);
  std::size_t longest = 0;
  for (std::size_t i = 0; i + runLeast <= n; ++i) {
    if (!shown(i)) continue;
    // Of one shape: going on from the last beat kept, the kept beats'; else the first's.
    const auto alike = [&](const Candidate& c) {
      if (i == 0) return shapes->likeness(c.shape, c.clean) >= unlikeBelow;
      const Candidate& first = inDoubt[i - 1].second;
      return shapes->correlation(c.shape, first.shape, first.clean) >= unlikeBelow;
    };
    const double interval = time(i + 1) - time(i);
    std::size_t end = i + 1;
    while (end < n && shown(end) &&
           std::abs(time(end) - time(end - 1) - interval) <= BeatsInDoubt::relativeWidth * interval &&
           alike(inDoubt[end - 1].second))
      ++end;
    if (end - i >= runLeast && end - i > longest) {
      longest = end - i;
      std::fill(run.begin(), run.end(), false);
      std::fill(run.begin() + static_cast<std::ptrdiff_t>(std::max<std::size_t>(i, 1) - 1),
                run.begin() + static_cast<std::ptrdiff_t>(end - 1), true);
    }
  }
  return run;
}

void TOnlineQRSDetector::keepBeat(TBeat& beat, const Candidate& candidate) {
  for (std::size_t c = 0; c < quality.size(); ++c)
    if (candidate.clean[c]) quality[c].learn(candidate.qrs[c]);
  shapes->keep(candidate.shape, candidate.clean);
  lastRank = rank(candidate);
  droppingSince.reset();
  const double rr = beat.getGlobalValue(TBeat::rrInterval);
  if (rr > 0) {
    keptRRs.push_back(rr);
    if (keptRRs.size() > lastingRRCount) keptRRs.pop_front();
  }
  emitBeat(beat);
  lastBeat = beat;
  ++keptCount;
}

bool TOnlineQRSDetector::isSameQrs(int a, int b) const {
  return std::abs(a - b) <= sameQrsWithin * signal->getSampleRate();
}

bool TOnlineQRSDetector::isSamePlace(int a, int b) const {
  return std::abs(a - b) <= shapes->shiftReach();
}

bool TOnlineQRSDetector::isInSpan(double t) const {
  return t >= start && (end <= 0 || t <= end);
}

double TOnlineQRSDetector::qrsLeadShare(Records& records, const Flags& clean) const {
  const int leads = std::min(signal->getChannelCount(), maxLeads);
  int checked = 0;
  for (int c = 0; c < leads; ++c) {
    if (clean[c])
      ++checked;
    else
      clearRecord(records[c]);
  }
  int showingQRS = 0;
  for (int c = 0; c < leads; ++c)
    if (records[c].qrsPolarity != 0) ++showingQRS;
  return checked ? static_cast<double>(showingQRS) / checked : 0.0;
}

void TOnlineQRSDetector::rejectAsNoise(const Records& records, const Flags& takingPart, double t) {
  TBeat beat = newBeat(records, takingPart, t);
  for (auto value : {TBeat::rrInterval, TBeat::meanRR, TBeat::heartRate}) beat.setGlobalValue(value, 0.0);
  beat.valid = false;
  beat.classId = -1;
  afterNoise = true;
  emitBeat(beat);
}

void TOnlineQRSDetector::emitBeat(TBeat& beat) {
  beat.id = beatCount++;
  beatList->addBeat(beat);
  for (auto* observer : observers) observer->beatDetected(this, &beat);
}
