/*
 * Measures how far one lead's QRS stands out from the signal just before it, by slope and by an
 * R-wave filter. A read copies a stretch of the lead, computes its slopes at once and stores them;
 * noise() and series() then answer for that last read, so read() has to come first. The costlier
 * R-wave series is filtered from the same stored samples on first demand. What learn() gathers for
 * usual() is kept apart, and a read leaves it untouched.
 */
#include "LeadQuality.h"

#include <algorithm>
#include <cmath>

#include "Median.h"
#include "TSignal.h"

namespace {

constexpr double quietSpan = 1.4;       // s of signal before the candidate
constexpr double beatHalfWidth = 0.08;  // s about each beat left out of the quiet signal
constexpr double noisePercentile = 0.9;
constexpr double rWaveWidth = 0.012;  // s, the Gaussian's standard deviation
constexpr double hatSpan = 3.5;       // standard deviations each side

// The Mexican hat, less its mean so that it passes no baseline.
std::vector<double> mexicanHat(int rate) {
  const double sigma = rWaveWidth * rate;
  // At 250 Hz sigma is 3 samples and the reach 10.5 rounded up, 11, which gives 23 taps.
  const int reach = static_cast<int>(std::ceil(hatSpan * sigma));
  std::vector<double> taps;
  for (int n = -reach; n <= reach; ++n) {
    const double u = n * n / (sigma * sigma);
    taps.push_back((1 - u) * std::exp(-u / 2));
  }
  // Sampled and cut off at the ends, the hat does not sum to exactly zero; the remainder would let
  // a constant offset through.
  double mean = 0.0;
  for (double t : taps) mean += t;
  mean /= static_cast<double>(taps.size());
  for (double& t : taps) t -= mean;
  return taps;
}

}  // namespace

// The wider filter sets the margin, so both can be evaluated at the first and last sample of a
// read.
LeadQuality::LeadQuality(int rate)
    : rate(rate), hat(mexicanHat(rate)), reach(std::max(slopeReach, static_cast<int>(hat.size() / 2))) {}

double LeadQuality::rWaveAt(const double* x) const {
  const int half = static_cast<int>(hat.size() / 2);
  double filtered = 0.0;
  for (int k = -half; k <= half; ++k) filtered += hat[k + half] * x[k];
  return std::fabs(filtered);
}

LeadQuality::Reading LeadQuality::read(TSignal& signal, int channel, int at, const std::deque<int>& beats,
                                       int shapeHalf) {
  const int halfQrs = std::max(static_cast<int>(qrsHalfWidth * rate), shapeHalf);
  first = at - static_cast<int>(quietSpan * rate);
  this->at = at;
  // A copy, since the R wave's noise may be measured after the caller's list has moved on.
  this->beats = beats;
  // Without this reset, noise(rWave) would still answer for the candidate before.
  rWaveRead = false;
  const int count = at + halfQrs + 1 - first;
  samples.resize(count + 2 * reach);
  signal.getSamples(channel, first - reach, count + 2 * reach, samples.data());
  const double* x = samples.data() + reach;  // at sample `first`
  values[slope].resize(count);
  for (int i = 0; i < count; ++i) values[slope][i] = std::fabs(slopeAt(x + i));

  Reading reading;
  const Level level = measure(values[slope], first, at, beats, rate);
  reading.qrs[slope] = level.qrs;
  noises[slope] = level.noise;
  // The R wave is filtered here only about the candidate, 25 samples at 250 Hz, instead of over
  // the whole stretch.
  const int qrsHalf = static_cast<int>(qrsHalfWidth * rate);
  for (int n = at - qrsHalf; n <= at + qrsHalf; ++n)
    reading.qrs[rWave] = std::max(reading.qrs[rWave], rWaveAt(x + (n - first)));
  reading.shape.resize(2 * shapeHalf + 1);
  for (int n = -shapeHalf; n <= shapeHalf; ++n) reading.shape[n + shapeHalf] = slopeAt(x + (at + n - first));
  return reading;
}

void LeadQuality::readRWave() {
  if (rWaveRead) return;
  const double* x = samples.data() + reach;
  values[rWave].resize(values[slope].size());
  for (std::size_t i = 0; i < values[rWave].size(); ++i) values[rWave][i] = rWaveAt(x + i);
  noises[rWave] = measure(values[rWave], first, at, beats, rate).noise;
  rWaveRead = true;
}

double LeadQuality::noise(View view) {
  if (view == rWave) readRWave();
  return noises[view];
}

const std::vector<double>& LeadQuality::series(View view) {
  if (view == rWave) readRWave();
  return values[view];
}

LeadQuality::Level LeadQuality::measure(const std::vector<double>& series, int first, int at,
                                        const std::deque<int>& beats, int rate) {
  Level level;
  const int qrsHalf = static_cast<int>(qrsHalfWidth * rate);
  for (int n = at - qrsHalf; n <= at + qrsHalf; ++n) level.qrs = std::max(level.qrs, series[n - first]);

  const int halfBeat = static_cast<int>(beatHalfWidth * rate);
  const int end = at - halfBeat;
  std::vector<bool> nearBeat(static_cast<std::size_t>(std::max(0, end - first)));
  // Windows are clipped to the quiet stretch, and overlapping ones mark a sample once. At 250 Hz
  // the stretch after a read holds 330 samples; one beat well inside it takes out 41 and leaves
  // 289.
  for (int b : beats)
    for (int n = std::max(first, b - halfBeat); n <= b + halfBeat && n < end; ++n) nearBeat[n - first] = true;
  std::vector<double> between;
  for (int n = first; n < end; ++n)
    if (!nearBeat[n - first]) between.push_back(series[n - first]);
  level.noise = noiseOf(between);
  return level;
}

double LeadQuality::noiseOf(std::vector<double>& between) {
  // Besides having no rank, an empty list would make the unsigned size() - 1 wrap around. With 289
  // values the rank is 0.9 x 288, cut to 259.
  if (between.empty()) return 0.0;
  const auto rank = between.begin() + static_cast<std::ptrdiff_t>(noisePercentile * (between.size() - 1));
  std::nth_element(between.begin(), rank, between.end());
  return *rank;
}

double LeadQuality::steepest(TSignal& signal, int channel, int from, int to) {
  // The slope at the last sample examined needs three more after it.
  to = std::min(to, signal.getSampleCount() - 1 - slopeReach);
  if (to <= from) return 0.0;
  std::vector<double> x(static_cast<std::size_t>(to - from + 2 * slopeReach + 1));
  signal.getSamples(channel, from - slopeReach, static_cast<int>(x.size()), x.data());
  double most = 0.0;
  for (std::size_t n = slopeReach; n + slopeReach < x.size(); ++n)
    most = std::max(most, std::fabs(slopeAt(x.data() + n)));
  return most;
}

void LeadQuality::learn(const std::array<double, views>& qrs) {
  for (int view = 0; view < views; ++view) {
    learnt[view].push_back(qrs[view]);
    if (learnt[view].size() > learnedBeats) learnt[view].pop_front();
  }
}

double LeadQuality::usual(View view) const {
  const auto& levels = learnt[view];
  return levels.size() < leastBeats ? 0.0 : upperMedian(std::vector<double>(levels.begin(), levels.end()));
}
