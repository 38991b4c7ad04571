#include "HeartRateWindow.h"

#include <algorithm>
#include <vector>

#include "Median.h"
#include "PredictedQt.h"

namespace {

// Beats are kept this long before the newest, so that a window ending a little earlier
// still finds the beat before its first.
constexpr double keptBeyondSpan = 20.0;  // s

constexpr std::size_t usualRRCount = 8;
constexpr std::size_t leastRRCount = 3;
constexpr double pauseInRRs = 1.5;  // the two RRs around a premature beat, in usual RRs

}  // namespace

void HeartRateWindow::addBeat(double time, bool afterGap) {
  if (afterGap) {
    held.reset();
    count(time, false, true);
    return;
  }
  if (held) {
    const double first = *held;
    held.reset();
    const double after = time - first;
    if (after < shortestRR()) {
      count(first, true);
      count(time, true);
      return;
    }
    // Followed by a pause, it was premature; else it split one RR.
    if (first - times.back().time + after >= pauseInRRs * usualRR()) count(first, false);
  }
  const bool tooSoon = !times.empty() && time - times.back().time < shortestRR();
  if (tooSoon && !inRun)
    held = time;
  else
    count(time, tooSoon);
}

void HeartRateWindow::addRejected(double time) {
  rejected.insert(std::upper_bound(rejected.begin(), rejected.end(), time), time);
  const double newest = std::max(rejected.back(), times.empty() ? rejected.back() : times.back().time);
  while (rejected.front() < newest - span - keptBeyondSpan) rejected.pop_front();
}

double HeartRateWindow::usualRR() const {
  return intervals.size() < leastRRCount
             ? 0.0
             : upperMedian(std::vector<double>(intervals.begin(), intervals.end()));
}

double HeartRateWindow::shortestRR() const {
  return predictedQt(usualRR());
}

void HeartRateWindow::count(double time, bool fast, bool afterGap) {
  if (!times.empty() && !afterGap) {
    intervals.push_back(time - times.back().time);
    if (intervals.size() > usualRRCount) intervals.pop_front();
  }
  times.push_back({time, afterGap});
  while (times.size() > 2 && times[1].time < time - span - keptBeyondSpan) times.pop_front();
  inRun = fast;
}

double HeartRateWindow::rateAt(double time, double from) const {
  const bool cut = from > time - span;
  const double opens = cut ? from : time - span;
  const auto later = [](double t, const Counted& beat) { return t < beat.time; };
  const auto first = std::upper_bound(times.begin(), times.end(), opens, later);
  const auto end = std::upper_bound(first, times.end(), time, later);
  if (first == end) return 0.0;
  // Each run counts its RRs from its first beat to its last, as a whole.
  long rrs = 0;
  double counted = 0.0;
  double unmeasured = time - (end - 1)->time;
  auto runStart = first != times.begin() && !cut && !first->afterGap ? first - 1 : first;
  if (first->afterGap && first != times.begin())
    unmeasured += first->time - std::max(opens, (first - 1)->time);
  const auto closeRun = [&](auto last) {
    rrs += last - runStart;
    counted += last->time - runStart->time;
  };
  for (auto it = first + 1; it != end; ++it) {
    if (!it->afterGap) continue;
    closeRun(it - 1);
    unmeasured += it->time - (it - 1)->time;
    runStart = it;
  }
  closeRun(end - 1);
  if (rrs == 0 || unmeasured > (time - opens) / 2) return 0.0;
  // Rejected detections where a beat could have been: none within the QT after a beat.
  long hiding = 0;
  const double qt = shortestRR();
  for (auto r = std::upper_bound(rejected.begin(), rejected.end(), opens); r != rejected.end() && *r <= time;
       ++r) {
    const auto after = std::upper_bound(times.begin(), times.end(), *r, later);
    if (after == times.begin() || *r - (after - 1)->time >= qt) ++hiding;
  }
  if (hiding > end - first) return 0.0;
  return 60.0 * static_cast<double>(rrs) / counted;
}
