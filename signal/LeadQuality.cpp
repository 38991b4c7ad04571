#include "LeadQuality.h"

#include <algorithm>
#include <cmath>

#include "Median.h"
#include "TSignal.h"

namespace {

constexpr std::size_t learnedBeats = 8;
constexpr std::size_t leastBeats = 3;
constexpr double qrsHalfWidth = 0.05;   // s about the candidate
constexpr double quietSpan = 1.4;       // s of signal before the candidate
constexpr double beatHalfWidth = 0.08;  // s about each beat left out of the quiet signal
constexpr int slopeReach = 3;           // samples each side of the difference
constexpr double noisePercentile = 0.9;

// Slope at the sample `x` points at: the sum of the 3 samples after it less the sum of the 3 before.
double slopeAt(const double* x) {
  return x[1] + x[2] + x[3] - x[-1] - x[-2] - x[-3];
}

}  // namespace

LeadQuality::LeadQuality(int rate) : rate(rate) {}

LeadQuality::Reading LeadQuality::read(TSignal& signal, int channel, int at, const std::deque<int>& beats,
                                       int shapeHalf) {
  const int halfQrs = std::max(static_cast<int>(qrsHalfWidth * rate), shapeHalf);
  first = at - static_cast<int>(quietSpan * rate);
  const int count = at + halfQrs + 2 * slopeReach + 1 - first;
  samples.resize(count);
  signal.getSamples(channel, first - slopeReach, count, samples.data());
  auto signedSlope = [this](int n) { return slopeAt(samples.data() + (n - first + slopeReach)); };
  slopes.resize(count - 2 * slopeReach);
  for (std::size_t i = 0; i < slopes.size(); ++i)
    slopes[i] = std::fabs(signedSlope(first + static_cast<int>(i)));

  Reading reading = measure(slopes, first, at, beats, rate);
  reading.shape.resize(2 * shapeHalf + 1);
  for (int n = -shapeHalf; n <= shapeHalf; ++n) reading.shape[n + shapeHalf] = signedSlope(at + n);
  return reading;
}

LeadQuality::Reading LeadQuality::measure(const std::vector<double>& slopes, int first, int at,
                                          const std::deque<int>& beats, int rate) {
  Reading reading;
  const int qrsHalf = static_cast<int>(qrsHalfWidth * rate);
  for (int n = at - qrsHalf; n <= at + qrsHalf; ++n)
    reading.slope = std::max(reading.slope, slopes[n - first]);

  const int halfBeat = static_cast<int>(beatHalfWidth * rate);
  const int end = at - halfBeat;
  std::vector<bool> nearBeat(static_cast<std::size_t>(std::max(0, end - first)));
  for (int b : beats)
    for (int n = std::max(first, b - halfBeat); n <= b + halfBeat && n < end; ++n) nearBeat[n - first] = true;
  std::vector<double> between;
  for (int n = first; n < end; ++n)
    if (!nearBeat[n - first]) between.push_back(slopes[n - first]);
  if (!between.empty()) {
    const auto rank = between.begin() + static_cast<std::ptrdiff_t>(noisePercentile * (between.size() - 1));
    std::nth_element(between.begin(), rank, between.end());
    reading.noise = *rank;
  }
  return reading;
}

double LeadQuality::steepest(TSignal& signal, int channel, int from, int to) {
  to = std::min(to, signal.getSampleCount() - 1 - slopeReach);
  if (to <= from) return 0.0;
  std::vector<double> x(static_cast<std::size_t>(to - from + 2 * slopeReach + 1));
  signal.getSamples(channel, from - slopeReach, static_cast<int>(x.size()), x.data());
  double most = 0.0;
  for (std::size_t n = slopeReach; n + slopeReach < x.size(); ++n)
    most = std::max(most, std::fabs(slopeAt(x.data() + n)));
  return most;
}

void LeadQuality::learn(double slope) {
  usual.push_back(slope);
  if (usual.size() > learnedBeats) usual.pop_front();
}

double LeadQuality::usualSlope() const {
  return usual.size() < leastBeats ? 0.0 : upperMedian(std::vector<double>(usual.begin(), usual.end()));
}
