/*
 * Pairs reference beats in time order with the nearest unused detection inside the window, then
 * turns the counts into percentages, giving 0 when there is nothing to divide by.
 */
#include "BeatScore.h"

#include <cmath>
#include <cstddef>

double BeatScore::sensitivity() const {
  int total = truePositives + falseNegatives;
  return total ? 100.0 * truePositives / total : 0.0;
}

double BeatScore::positivePredictivity() const {
  int total = truePositives + falsePositives;
  return total ? 100.0 * truePositives / total : 0.0;
}

BeatScore scoreBeats(const std::vector<double>& reference, const std::vector<double>& detected,
                     double window) {
  BeatScore score;
  std::vector<bool> used(detected.size(), false);
  // Both lists ascend, so a detection too early for one beat is too early for all later ones and
  // is skipped for good.
  std::size_t first = 0;
  for (double r : reference) {
    while (first < detected.size() && detected[first] < r - window) ++first;
    // The list's size stands for no match yet.
    std::size_t best = detected.size();
    for (std::size_t k = first; k < detected.size() && detected[k] <= r + window; ++k)
      if (!used[k] && (best == detected.size() || std::fabs(detected[k] - r) < std::fabs(detected[best] - r)))
        best = k;
    if (best < detected.size()) {
      used[best] = true;
      ++score.truePositives;
    } else {
      ++score.falseNegatives;
    }
  }
  score.falsePositives = static_cast<int>(detected.size()) - score.truePositives;
  return score;
}
