// TOnlineQRSDetector: the RRs of the kept beats, their usual RR, whether the last came at the
// rhythm's time, which of two candidates within the QT yields to the rhythm, and the mean RR and
// heart rate each beat carries.
#include <algorithm>
#include <numeric>
#include <vector>

#include "BeatsInDoubt.h"
#include "Median.h"
#include "PredictedQt.h"
#include "TOnlineQRSDetector.h"
#include "TSignal.h"

namespace {

// RR averaging, of the beats kept: every plausible RR (under `longestRR` s) is averaged over
// the first beats and after a run of beats left out; then only those within a band of the mean.
constexpr int learningBeats = 8;
constexpr int staleAfterBeats = 3;
constexpr double longestRR = 2.0;
constexpr double regularFrom = 0.7, regularTo = 1.4;  // of the mean RR
// The heart rate is shown from this many s of signal and this many averaged RRs on.
constexpr double rateKnownAfter = 5.0;
constexpr int minAveragedRRs = 4;
// A beat whose RR is under this share of the usual is premature: a pause, not the usual RR, follows.
constexpr double prematureBelow = 0.85;

}  // namespace

double TOnlineQRSDetector::TAverager::add(double value) {
  double sum = 0.0;
  int count = 0;
  for (double entry : entries)
    if (entry > 0) {
      sum += entry;
      ++count;
    }
  mean = count ? sum / count : 0.0;
  entries[position] = value;
  position = (position + 1) % static_cast<int>(entries.size());
  return mean;
}

void TOnlineQRSDetector::TAverager::reset() {
  std::fill(entries.begin(), entries.end(), 0.0);
  position = 0;
  mean = 0.0;
}

int TOnlineQRSDetector::TAverager::positiveCount() const {
  return static_cast<int>(std::count_if(entries.begin(), entries.end(), [](double e) { return e > 0; }));
}

std::vector<double> TOnlineQRSDetector::recentRRs() const {
  const auto count = static_cast<std::ptrdiff_t>(std::min(keptRRs.size(), recentRRCount));
  return std::vector<double>(keptRRs.end() - count, keptRRs.end());
}

double TOnlineQRSDetector::usualRR() const {
  const std::vector<double> recent = recentRRs();
  return recent.size() < 3 ? 0.0 : upperMedian(recent);
}

double TOnlineQRSDetector::lastingRR() const {
  return keptRRs.size() < 3 ? 0.0 : upperMedian(std::vector<double>(keptRRs.begin(), keptRRs.end()));
}

double TOnlineQRSDetector::roomRR() const {
  return std::max(usualRR(), (1.0 - BeatsInDoubt::relativeWidth) * lastingRR());
}

double TOnlineQRSDetector::meanRecentRR() const {
  const std::vector<double> recent = recentRRs();
  return recent.empty()
             ? 0.0
             : std::accumulate(recent.begin(), recent.end(), 0.0) / static_cast<double>(recent.size());
}

void TOnlineQRSDetector::setRate(TBeat& beat, bool kept, bool withRate) {
  const double meanRR = averageRR(beat.getGlobalValue(TBeat::rrInterval), kept);
  beat.setGlobalValue(TBeat::meanRR, meanRR);
  const bool rateKnown =
      getProcessedTime() > rateKnownAfter && rrAverager->positiveCount() >= minAveragedRRs && meanRR > 0;
  beat.setGlobalValue(TBeat::heartRate, rateKnown && withRate ? 60.0 / meanRR : 0.0);
}

double TOnlineQRSDetector::averageRR(double rr, bool kept) {
  // A beat held in doubt may be none: its RR is averaged only once it is kept.
  if (!kept) return rrAverager->lastMean();
  const bool plausible = rr > 0 && rr < longestRR;
  const bool stale = keptCount - lastAveraged > staleAfterBeats;
  // While learning, or after a run of beats left out, every plausible RR is averaged.
  if (keptCount < learningBeats || stale) {
    if (stale) rrAverager->reset();
    if (!plausible) return 0.0;
    lastAveraged = keptCount;
    return rrAverager->add(rr);
  }
  // Then only an RR within a band around the mean.
  const double meanRR = rrAverager->lastMean();
  if (!(meanRR == 0 || (plausible && regularFrom * meanRR < rr && rr < regularTo * meanRR))) return meanRR;
  lastAveraged = keptCount;
  return rrAverager->add(rr);
}

bool TOnlineQRSDetector::lastOnRhythm() const {
  const double lastRR = lastBeat.getGlobalValue(TBeat::rrInterval);
  std::vector<double> rrs = recentRRs();
  if (lastRR < prematureBelow * usualRR() || rrs.size() < 2) return false;
  rrs.pop_back();  // the last beat's own
  return BeatsInDoubt::isUsual(lastRR, rrs);
}

bool TOnlineQRSDetector::yieldsToRhythmQrs(const Candidate& candidate, double t,
                                           const Candidate* next) const {
  if (usualRR() <= 0) return false;
  const double last = lastBeat.getMeasure(0, TBeat::fiducialTime);
  const std::vector<double> rrs = recentRRs();
  if (BeatsInDoubt::isUsual(t - last, rrs)) return false;
  const double qt = predictedQt(meanRecentRR());
  if (t - last < qt && lastOnRhythm() && rank(candidate) <= lastRank) return true;
  if (!next || next->cleanLeads == 0) return false;
  const double after = signal->sampleToTime(next->fiducial);
  return after - t < qt && BeatsInDoubt::isUsual(after - last, rrs) && rank(*next) >= rank(candidate);
}
