#include "HeartRateWindow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Median.h"

namespace {

// Beats are kept this long before the newest, so that a window ending a little earlier
// still finds the beat before its first.
constexpr double keptBeyondSpan = 20.0;  // s

constexpr std::size_t usualRRCount = 8;
constexpr std::size_t leastRRCount = 3;
constexpr double qtAtOneSecond = 0.4;  // s
constexpr double pauseInRRs = 1.5;     // the two RRs around a premature beat, in usual RRs

}  // namespace

void HeartRateWindow::addBeat(double time) {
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
    if (first - times.back() + after >= pauseInRRs * usualRR()) count(first, false);
  }
  const bool tooSoon = !times.empty() && time - times.back() < shortestRR();
  if (tooSoon && !inRun)
    held = time;
  else
    count(time, tooSoon);
}

double HeartRateWindow::usualRR() const {
  return intervals.size() < leastRRCount
             ? 0.0
             : upperMedian(std::vector<double>(intervals.begin(), intervals.end()));
}

double HeartRateWindow::shortestRR() const {
  return qtAtOneSecond * std::sqrt(usualRR());
}

void HeartRateWindow::count(double time, bool fast) {
  if (!times.empty()) {
    intervals.push_back(time - times.back());
    if (intervals.size() > usualRRCount) intervals.pop_front();
  }
  times.push_back(time);
  while (times.size() > 2 && times[1] < time - span - keptBeyondSpan) times.pop_front();
  inRun = fast;
}

double HeartRateWindow::rateAt(double time, double from) const {
  const bool cut = from > time - span;
  const double opens = cut ? from : time - span;
  const auto first = std::upper_bound(times.begin(), times.end(), opens);
  const auto end = std::upper_bound(first, times.end(), time);
  if (first == end) return 0.0;
  const double last = *(end - 1);
  if (first != times.begin() && !cut) return 60.0 * (end - first) / (last - *(first - 1));
  const auto rrs = end - first - 1;
  return rrs > 0 ? 60.0 * rrs / (last - *first) : 0.0;
}
