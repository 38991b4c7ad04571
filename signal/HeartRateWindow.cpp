#include "HeartRateWindow.h"

#include <algorithm>
#include <vector>

#include "BeatsInDoubt.h"
#include "Median.h"
#include "PredictedQt.h"
#include "SteepNoise.h"

namespace {

// Beats are kept this long before the newest, so that a window ending a little earlier
// still finds the beat before its first.
constexpr double keptBeyondSpan = 20.0;  // s

constexpr std::size_t usualRRCount = 8;
constexpr std::size_t leastRRCount = 3;
constexpr double pauseInRRs = 1.5;  // the two RRs around a premature beat, in usual RRs

}  // namespace

void HeartRateWindow::addBeat(double time, bool afterGap, bool quietBefore) {
  // The beat given before: held, or else the last counted.
  if (quietBefore && !afterGap && (held || !times.empty())) {
    quiet.emplace_back(held ? *held : times.back().time, time);
    while (quiet.front().second < time - span - keptBeyondSpan) quiet.pop_front();
  }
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
    const double interval = time - times.back().time;
    if (interval >= pauseInRRs * usualRR())
      count(first, false);
    else
      spansTwoBeats =
          !BeatsInDoubt::isUsual(interval, std::vector<double>(intervals.begin(), intervals.end()));
  }
  const bool tooSoon = !times.empty() && time - times.back().time < shortestRR();
  if (tooSoon && !inRun)
    held = time;
  else
    count(time, tooSoon);
}

void HeartRateWindow::addRejected(double time) {
  addPlace(rejected, time);
}

void HeartRateWindow::addSteepNoise(double time) {
  addPlace(steep, time);
}

void HeartRateWindow::addPlace(std::deque<double>& places, double time) {
  places.insert(std::upper_bound(places.begin(), places.end(), time), time);
  const double newest = std::max(places.back(), times.empty() ? places.back() : times.back().time);
  while (places.front() < newest - span - keptBeyondSpan) places.pop_front();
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
  if (!times.empty() && !afterGap && !spansTwoBeats) {
    intervals.push_back(time - times.back().time);
    if (intervals.size() > usualRRCount) intervals.pop_front();
  }
  spansTwoBeats = false;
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
  // Places where a beat could have been: none within the QT after a beat. A detection rejected
  // where a lead was quiet was seen plainly: no beat hid there.
  const double qt = shortestRR();
  const auto mayHide = [&](double t) {
    const auto after = std::upper_bound(times.begin(), times.end(), t, later);
    return after == times.begin() || t - (after - 1)->time >= qt;
  };
  const auto inQuiet = [&](double t) {
    const auto stretch =
        std::upper_bound(quiet.begin(), quiet.end(), t,
                         [](double x, const std::pair<double, double>& s) { return x < s.second; });
    return stretch != quiet.end() && t > stretch->first;
  };
  long hiding = 0;
  for (auto r = std::upper_bound(rejected.begin(), rejected.end(), opens); r != rejected.end() && *r <= time;
       ++r)
    if (mayHide(*r) && !inQuiet(*r)) ++hiding;
  for (auto n = std::upper_bound(steep.begin(), steep.end(), opens); n != steep.end() && *n <= time; ++n) {
    const auto next = std::lower_bound(rejected.begin(), rejected.end(), *n);
    const bool marked = (next != rejected.end() && *next - *n < SteepNoise::apart) ||
                        (next != rejected.begin() && *n - *(next - 1) < SteepNoise::apart);
    if (!marked && mayHide(*n)) ++hiding;
  }
  if (hiding > end - first) return 0.0;
  return 60.0 * static_cast<double>(rrs) / counted;
}
