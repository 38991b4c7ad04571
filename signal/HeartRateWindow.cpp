#include "HeartRateWindow.h"

#include <algorithm>

namespace {

// Beats are kept this long before the newest, so that a window ending a little earlier
// still finds the beat before its first.
constexpr double keptBeyondSpan = 20.0;  // s

}  // namespace

void HeartRateWindow::addBeat(double time) {
  times.push_back(time);
  while (times.size() > 2 && times[1] < time - span - keptBeyondSpan) times.pop_front();
}

double HeartRateWindow::rateAt(double time, double from) const {
  const double opens = std::max(from, time - span);
  const auto first = std::upper_bound(times.begin(), times.end(), opens);
  const auto end = std::upper_bound(first, times.end(), time);
  if (first == end) return 0.0;
  const double last = *(end - 1);
  if (first != times.begin()) return 60.0 * (end - first) / (last - *(first - 1));
  const auto intervals = end - first - 1;
  return intervals > 0 ? 60.0 * intervals / (last - *first) : 0.0;
}
