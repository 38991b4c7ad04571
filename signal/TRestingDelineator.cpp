#include "TRestingDelineator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <tuple>
#include <utility>

#include "Median.h"
#include "TWaveletTransform.h"

namespace {

using Waves = TRestingDelineator::Waves;

constexpr auto samples = TRestingDelineator::samples;

constexpr int qrsScale = 1;   // 2^2
constexpr int waveScale = 3;  // 2^4

constexpr double normalLowerQuartile = 0.3186;  // of |x|, x normal, in standard deviations

// One wavelet scale of the beat, aligned with its samples; the beat's end values repeat
// beyond it.
class Scale {
 public:
  // `quantum`: the samples' quantization step (0: none). A maximum no larger than one step
  // gives on the scale is the quantizer's, not a wave.
  Scale(const std::vector<double>& beat, int i, double quantum) : w_(beat.size(), 0.0) {
    const std::vector<double>& h = TWaveletTransform::scaleFilter(i);
    const int n = size(), m = static_cast<int>(h.size()), centre = m / 2;
    // w_[j] sums h[k] * beat[clamp(j + centre - k)] in order of k; tap by tap, so that the
    // samples run side by side.
    for (int k = 0; k < m; ++k) {
      const double tap = h[k];
      const int shift = centre - k;
      const int inside = std::clamp(-shift, 0, n), beyond = std::clamp(n - shift, inside, n);
      for (int j = 0; j < inside; ++j) w_[j] += tap * beat[0];
      for (int j = inside; j < beyond; ++j) w_[j] += tap * beat[j + shift];
      for (int j = beyond; j < n; ++j) w_[j] += tap * beat[n - 1];
    }
    double sum = 0.0;
    for (double tap : h) floor_ = std::max(floor_, quantum * std::abs(sum += tap));
  }

  int size() const { return static_cast<int>(w_.size()); }
  double modulus(int j) const { return std::abs(w_[std::clamp(j, 0, size() - 1)]); }
  // A rising ECG gives negative values.
  bool rising(int j) const { return w_[j] < 0; }
  bool opposite(int a, int b) const { return rising(a) != rising(b); }

  // Local maxima of the modulus strictly inside first..last above `level` and the
  // quantizer's step, in time order.
  std::vector<int> maxima(int first, int last, double level) const {
    std::vector<int> found;
    for (int j = std::max(first + 1, 1); j < std::min(last, size() - 1); ++j)
      if (modulus(j) > std::max(level, floor_) && modulus(j) >= modulus(j - 1) && modulus(j) > modulus(j + 1))
        found.push_back(j);
    return found;
  }

  bool weaker(int a, int b) const { return modulus(a) < modulus(b); }
  // The one of the maxima with the largest modulus, the first of equals.
  int largest(const std::vector<int>& maxima) const {
    return *std::max_element(maxima.begin(), maxima.end(), [this](int a, int b) { return weaker(a, b); });
  }

  // The noise's standard deviation from the lower quartile of the modulus over the beat: a
  // quarter of it at rest is enough. At 80 beats a minute and more a wide QRS, the T waves
  // and the next beat's QRS can fill half the beat, and its median modulus is then theirs.
  double noise() const {
    std::vector<double> m(w_.size());
    for (std::size_t j = 0; j < w_.size(); ++j) m[j] = std::abs(w_[j]);
    return quartile(std::move(m), 1) / normalLowerQuartile;
  }

  double rms(int first, int last) const {
    first = std::max(first, 0);
    last = std::min(last, size() - 1);
    double sum = 0.0;
    for (int j = first; j <= last; ++j) sum += w_[j] * w_[j];
    return last >= first ? std::sqrt(sum / (last - first + 1)) : 0.0;
  }

  // Walking from the maximum at `from` in `step`s: the first sample whose modulus is below
  // `fraction` of the maximum's, or else the modulus's first local minimum, within `limit`.
  int boundary(int from, int step, double fraction, int limit) const {
    const double level = fraction * modulus(from);
    int j = from;
    for (int k = 0; k < limit && j + step >= 0 && j + step < size(); ++k) {
      j += step;
      if (modulus(j) < level || modulus(j + step) > modulus(j)) break;
    }
    return j;
  }

 private:
  std::vector<double> w_;
  double floor_ = 0.0;  // the modulus one quantization step gives
};

// The largest of the maxima, and the largest one of opposite sign within `span` of it and
// at least `least` of its modulus (the same when none): the wave's two slopes, in time order.
std::pair<int, int> wavePair(const Scale& s, const std::vector<int>& maxima, int span, double least = 0.0) {
  const int main = s.largest(maxima);
  int other = -1;
  for (int j : maxima)
    if (s.opposite(j, main) && std::abs(j - main) <= span && s.modulus(j) >= least * s.modulus(main) &&
        (other < 0 || s.weaker(other, j)))
      other = j;
  if (other < 0) return {main, main};
  return {std::min(main, other), std::max(main, other)};
}

// Thresholds of Martinez et al. 2004: significance as fractions of the largest QRS
// maximum on 2^2 (before and after it) or of the 2^4 RMS, boundaries as fractions of the
// outermost maximum; the T window after the QRS by RR. The QRS boundaries take one fraction
// whatever the sign of the outermost slope: a lead and its inverse (aVR and the mean of I
// and II) show the same complex and must end it alike. The published fractions for a falling
// slope (0.07 at the onset, 0.71 at the end) ended a complex whose last slope falls (a slurred
// R downstroke, a terminal S too small to be significant) in the middle of that slope; the
// fractions for a rising one are taken for both.
constexpr double qrsBefore = 0.06, qrsAfter = 0.09;
constexpr double qrsOnsetFraction = 0.05, qrsEndFraction = 0.125;
constexpr double tLongRR = 0.72;   // s: above it the T window ends 0.5 s after the QRS
constexpr double tLongEnd = 0.5;   // s
constexpr double tShortEnd = 0.7;  // of the RR
constexpr double tLevel = 0.25;    // of the window's 2^4 RMS
constexpr double tEndFraction = 0.4;
// A wave's other slope is at least a fifth as steep as its steepest: no T or P wave is so
// lopsided (a slope five times slower would outlast the wave). A weaker one after the T's is
// the next wave's, as a U wave's, and the T ends after its steepest slope. Nor is a slope after
// it that follows another of its sign (none of the steepest's sign between) the T's: the T
// is one wave, and its other slope is the first; the later one is a further step after the
// T returned, or a wave that follows it (a U wave, a P on its tail).
constexpr double otherSlope = 0.2;
constexpr double pLevel = 0.02;  // of the beat's 2^4 RMS
constexpr double pOnsetFraction = 0.5, pEndFraction = 0.9;

// Ours, in seconds unless said: the spans searched and what keeps other waves and noise
// out of the QRS.
constexpr double qrsHalfWindow = 0.15;  // around the fiducial: the QRS's largest slope
constexpr double qrsReach = 0.15;       // from it: the other waves of the widest complexes
constexpr double qrsGapBefore = 0.04;   // between maxima: a farther one before is the P wave's
constexpr double qrsGapAfter = 0.08;    // and after, the T wave's
constexpr int qrsGapSlopes = 2;         // or more: times the main wave's slopes' distance
constexpr double qrsPause = 0.02;       // at rest before the complex's first wave: a PR segment
constexpr double restLevel = 0.25;      // of the complex's span from the baseline: at rest there
constexpr double noiseLevel = 3.0;      // noise deviations: a smaller maximum is noise
constexpr double boundaryReach = 0.1;
constexpr double tStart = 0.1;        // after the QRS's largest slope
constexpr double nextQrsReach = 0.1;  // before the next QRS's largest slope: the T is over
constexpr double tSpan = 0.2;         // between the T's two slopes at most
constexpr double tEndReach = 0.2;
constexpr double pReach = 0.35;  // before the QRS onset: a PR up to about that
constexpr double pSpan = 0.1;    // between the P's two slopes at most
// A P wave rises and falls: where no slope opposite to its steepest lies within pSpan, the
// wave lasts longer than most (the flat or notched P of enlarged atria or a slow interatrial
// conduction, up to 0.17 s, whose slopes lie up to 0.12 s apart) and its other slope, at
// least otherSlope of the steepest, is sought that far. Not always: farther off, a steeper
// opposite slope of a wave before the P would take the place of the P's own.
constexpr double pLongSpan = 0.12;

// Returns the QRS's largest maximum, or -1.
int findQrs(const std::vector<double>& beat, const Scale& s2, int fiducial, Waves& w) {
  const std::vector<int> near =
      s2.maxima(fiducial - samples(qrsHalfWindow), fiducial + samples(qrsHalfWindow), 0.0);
  if (near.empty()) return -1;
  const int main = s2.largest(near);
  // Its other waves are sought from it as far as the widest complexes reach.
  const std::vector<int> all = s2.maxima(main - samples(qrsReach), main + samples(qrsReach), 0.0);
  const auto at = std::find(all.begin(), all.end(), main);
  const double largest = s2.modulus(main), noise = noiseLevel * s2.noise();
  // Those of `all` between two of its positions above `level` (which is at least `all`'s 0).
  const auto above = [&](auto begin, auto end, double level) {
    std::vector<int> found;
    std::copy_if(begin, end, std::back_inserter(found), [&](int j) { return s2.modulus(j) > level; });
    return found;
  };
  // The waves of a wide complex lie as much farther apart as its main wave is wider: the
  // gaps that end the complex grow with the distance between that wave's two slopes.
  int slopes = 0;
  for (auto j : {at - (at != all.begin() ? 1 : 0), at + (at + 1 != all.end() ? 1 : 0)})
    if (s2.opposite(*j, main) && (slopes == 0 || std::abs(*j - main) < slopes)) slopes = std::abs(*j - main);
  const int gapBefore = std::max(samples(qrsGapBefore), qrsGapSlopes * slopes);
  const int gapAfter = std::max(samples(qrsGapAfter), qrsGapSlopes * slopes);
  int first = main, last = main;
  const double levelBefore = std::max(qrsBefore * largest, noise);
  // Whether the modulus rests under that level for `qrsPause` between a and b at the baseline
  // (the beat's median level, within `restLevel` of the complex's span): the PR segment. The
  // complex's own waves follow each other without such a rest; a broad R may rest at its top.
  const double baseline = upperMedian(beat);
  const auto extremes = std::minmax_element(beat.begin() + std::max(0, main - samples(qrsReach)),
                                            beat.begin() + std::min(s2.size(), main + samples(qrsReach) + 1));
  const double span = *extremes.second - *extremes.first;
  const auto rests = [&](int a, int b) {
    int run = 0;
    for (int k = a + 1; k < b; ++k) {
      const bool resting = s2.modulus(k) <= levelBefore && std::abs(beat[k] - baseline) <= restLevel * span;
      if ((run = resting ? run + 1 : 0) >= samples(qrsPause)) return true;
    }
    return false;
  };
  const std::vector<int> before = above(all.begin(), at, levelBefore);
  for (auto j = before.rbegin(); j != before.rend() && first - *j <= gapBefore && !rests(*j, first); ++j)
    first = *j;
  for (int j : above(at + 1, all.end(), std::max(qrsAfter * largest, noise))) {
    if (j - last > gapAfter) break;
    last = j;
  }
  w.qrsOnset = s2.boundary(first, -1, qrsOnsetFraction, samples(boundaryReach));
  w.qrsEnd = s2.boundary(last, 1, qrsEndFraction, samples(boundaryReach));
  return main;
}

// `next`: where the next QRS's largest slope lies, or -1.
void findT(const Scale& s4, int qrs, int rr, int next, Waves& w) {
  const int start = std::max(qrs + samples(tStart), w.qrsEnd);
  int end = qrs + (rr > samples(tLongRR) ? samples(tLongEnd) : static_cast<int>(tShortEnd * rr));
  if (next >= 0) end = std::min(end, next - samples(nextQrsReach));
  const std::vector<int> maxima = s4.maxima(start, end, tLevel * s4.rms(start, end));
  if (maxima.empty()) return;
  const int main = s4.largest(maxima);
  int last = wavePair(s4, maxima, samples(tSpan), otherSlope).second;
  if (last > main)  // the first of the run of its sign that it ends
    for (auto j = std::find(maxima.begin(), maxima.end(), last) - 1; *j > main && s4.opposite(*j, main); --j)
      if (s4.modulus(*j) >= otherSlope * s4.modulus(main)) last = *j;
  w.tEnd = s4.boundary(last, 1, tEndFraction, samples(tEndReach));
}

void findP(const Scale& s4, int rr, int atrialEnd, Waves& w) {
  const int end = atrialEnd >= 0 ? std::min(atrialEnd, w.qrsOnset) : w.qrsOnset;
  int start = w.qrsOnset - samples(pReach);
  if (w.tEnd >= 0) start = std::max(start, w.tEnd - rr);
  const std::vector<int> maxima = s4.maxima(start, end, pLevel * s4.rms(0, s4.size() - 1));
  if (maxima.empty()) return;
  auto [first, last] = wavePair(s4, maxima, samples(pSpan));
  if (first == last) std::tie(first, last) = wavePair(s4, maxima, samples(pLongSpan), otherSlope);
  w.pOnset = s4.boundary(first, -1, pOnsetFraction, samples(boundaryReach));
  w.pEnd = std::min(s4.boundary(last, 1, pEndFraction, samples(boundaryReach)), end);
}

}  // namespace

TRestingDelineator::Waves TRestingDelineator::delineate(const std::vector<double>& beat, int fiducial, int rr,
                                                        int atrialEnd, double quantum, int next) {
  Waves w;
  if (beat.empty() || fiducial < 0 || fiducial >= static_cast<int>(beat.size())) return w;
  const int qrs = findQrs(beat, Scale(beat, qrsScale, quantum), fiducial, w);
  if (qrs < 0) return w;
  // P and T are sought with the QRS bridged by a straight line: its slopes would spread
  // over 2^4 beyond its ends.
  std::vector<double> bridged = beat;
  const double from = beat[w.qrsOnset], to = beat[w.qrsEnd];
  for (int j = w.qrsOnset; j <= w.qrsEnd; ++j)
    bridged[j] = from + (to - from) * (j - w.qrsOnset) / std::max(1, w.qrsEnd - w.qrsOnset);
  const Scale s4(bridged, waveScale, quantum);
  findT(s4, qrs, rr, next >= 0 ? fiducial + next : -1, w);
  findP(s4, rr, atrialEnd, w);
  return w;
}
