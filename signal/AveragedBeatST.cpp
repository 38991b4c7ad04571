/*
 * Measures ST level and slope on averaged beats. find delineates the beats and reduces their QRS
 * limits to one common set of points; measure reads a beat at those points, and levelError tells
 * how far the levels of several beats scatter. Points are sample indices, so the same rate must be
 * given throughout.
 */
#include "AveragedBeatST.h"

#include <algorithm>
#include <cmath>

#include "ConfigReader.h"
#include "Median.h"
#include "TRestingDelineator.h"

namespace {

constexpr double flatBelow = 0.02;        // mV from the lowest to the highest sample
constexpr double pqBeforeOnset = 0.012;   // s
constexpr double pointHalfWidth = 0.004;  // s either side of a point

// Rounds to the nearest sample: at 500 samples per second, 0.012 s is 6.
int samples(double seconds, int rate) {
  return static_cast<int>(std::lround(seconds * rate));
}

// The mean of the samples within `half` of `at`; empty when some lie outside the beat.
std::optional<double> value(std::span<const double> beat, int at, int half) {
  // The whole window must fit: with a half width of 2, position 1 would need sample -1 and gives
  // nothing.
  if (at - half < 0 || at + half >= static_cast<int>(beat.size())) return std::nullopt;
  double sum = 0.0;
  for (int i = at - half; i <= at + half; ++i) sum += beat[i];
  return sum / (2 * half + 1);
}

}  // namespace

double AveragedBeatST::stAfterJ(ConfigReader& settings) {
  return settings.getConfigString("process/STPoint") == "60" ? 0.06 : 0.08;
}

bool AveragedBeatST::flat(const std::vector<double>& beat, double millivoltsPerUnit) {
  if (beat.empty()) return true;
  const auto [low, high] = std::minmax_element(beat.begin(), beat.end());
  return (*high - *low) * millivoltsPerUnit < flatBelow;
}

std::optional<AveragedBeatST::Points> AveragedBeatST::find(const std::vector<std::vector<double>>& beats,
                                                           int rate, int fiducial, int rr, double stAfterJ) {
  if (rate != TRestingDelineator::rate || beats.empty()) return std::nullopt;
  std::vector<int> onsets, ends;
  for (const std::vector<double>& beat : beats) {
    const TRestingDelineator::Waves waves = TRestingDelineator::delineate(beat, fiducial, rr);
    if (waves.qrsOnset < 0 || waves.qrsEnd <= waves.qrsOnset) continue;
    onsets.push_back(waves.qrsOnset);
    ends.push_back(waves.qrsEnd);
  }
  // At least half of the beats must have a usable QRS: of 12, 6 are enough and 5 are not. This
  // also keeps the medians from being taken of empty lists.
  if (2 * onsets.size() < beats.size()) return std::nullopt;
  const int j = median(ends);
  // With a median onset of 180, a J of 200, 500 samples per second and 0.08 s, the points are 174,
  // 200 and 240.
  return Points{median(onsets) - samples(pqBeforeOnset, rate), j, j + samples(stAfterJ, rate)};
}

AveragedBeatST::Measure AveragedBeatST::measure(std::span<const double> beat, const Points& points,
                                                int rate) {
  const int half = samples(pointHalfWidth, rate);
  const auto pq = value(beat, points.pq, half), j = value(beat, points.j, half),
             st = value(beat, points.st, half);
  Measure m;
  // Level and slope are set separately, so a PQ point outside the beat costs only the level.
  if (pq && st) m.level = *st - *pq;
  // Scaled to units per second: a rise of 0.1 over 40 samples at 500 per second is 1.25. The order
  // test also prevents a division by zero.
  if (j && st && points.st > points.j) m.slope = (*st - *j) * rate / (points.st - points.j);
  return m;
}

std::optional<double> AveragedBeatST::levelError(const std::vector<std::span<const double>>& beats,
                                                 const Points& points, int rate) {
  std::vector<double> levels;
  for (std::span<const double> beat : beats)
    if (const auto level = measure(beat, points, rate).level) levels.push_back(*level);
  const double n = static_cast<double>(levels.size());
  // One level has no scatter, and n - 1 would be zero.
  if (n < 2) return std::nullopt;
  double mean = 0.0;
  for (double level : levels) mean += level;
  mean /= n;
  double squares = 0.0;
  for (double level : levels) squares += (level - mean) * (level - mean);
  // The standard error of the mean: levels 1 and 3 have squares summing to 2, and 2 / 1 / 2 gives
  // an error of 1.
  return std::sqrt(squares / (n - 1) / n);
}
