#include "TBeatDelineator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ErgoError.h"

namespace {

// A scale of the beat; positions outside it read as 0.
struct Scale {
  Vector values;
  double operator[](int i) const { return i >= 0 && i < values.getSize() ? values[i] : 0.0; }
  bool isExtremum(int x, int d) const {
    const double v = (*this)[x], before = (*this)[x - d], after = (*this)[x + d];
    return (before < v && after < v) || (before > v && after > v);
  }
  // The largest positive (max) and most negative (min) values over start..end beyond
  // `level` in size at extrema at distance 2; -1 where none.
  void extremes(int start, int end, double level, int& max, int& min) const {
    max = min = -1;
    const Scale& s = *this;
    for (int k = start; k <= end; ++k) {
      if (std::abs(s[k]) <= level || !isExtremum(k, 2)) continue;
      if (s[k] > 0 && (max < 0 || s[k] > s[max])) max = k;
      if (s[k] < 0 && (min < 0 || s[k] < s[min])) min = k;
    }
  }
  double rms() const {
    double sum = 0.0;
    for (int i = 0; i < values.getSize(); ++i) sum += values[i] * values[i];
    return std::sqrt(sum / values.getSize());
  }
};

// The quadratic-spline filter of scale 2^k, built from H and G with k - 1 zero insertions.
Vector scaleFilter(int k) {
  const double h[] = {0.125, 0.375, 0.375, 0.125};
  const double g[] = {-2.0, 2.0};
  Vector lowpass(4, h), filter(2, g), highpass(2, g);
  for (int level = 1; level < k; ++level) {
    filter = level == 1 ? lowpass : vectorConvolve(filter, lowpass);
    lowpass = vectorUpsample(lowpass);
    highpass = vectorUpsample(highpass);
  }
  return k == 1 ? filter : vectorConvolve(filter, highpass);
}

// Distances in s; levels as fractions of a scale's threshold.
constexpr double scale2Threshold = 1.25, scale4Threshold = 0.5;  // of the scale's RMS
constexpr double mainWaveHalfWindow = 0.1;  // around the fiducial, for the QRS's main wave on 2^2
constexpr double sideWaveWindow = 0.05;     // beyond the main wave, for Q, R' or S on 2^2
constexpr double sideWaveLevel = 0.1;
constexpr double qrsBoundaryMargin = 0.02;  // beyond the main wave's extrema when no side wave shows
constexpr double qrsBoundaryOffset = 0.01;  // beyond a side wave's extremum
constexpr double sWaveReturn = 0.5;         // of the S extremum: 2^2 back above it ends the QRS
// The P search starts this long before the QRS onset, yet not earlier than this share of
// the RR before the fiducial nor than the first index whose extremum can be checked, and
// ends `pSearchEndGap` before the onset.
constexpr double pSearchLength = 0.2;
constexpr double pSearchRR = 0.4;
constexpr int firstSearchable = 2;
constexpr double pSearchEndGap = 0.005;
constexpr double pWaveLevel = 0.15;
constexpr double pBoundaryOffset = 0.02;  // beyond the P's extrema on 2^4
constexpr double tSearchGap = 0.1;        // after the fiducial
// The T search runs this long past the fiducial, or this share of the RR when the RR is
// shorter than `longRR`.
constexpr double tSearchLength = 0.4;
constexpr double longRR = 0.7;
constexpr double tSearchRR = 0.5;
constexpr double tWaveLevel = 0.2;
constexpr double tBoundaryOffset = 0.04;  // beyond the T's extrema on 2^4

// The wave search on the scales of one beat; positions are indices into the beat.
struct BeatWaves {
  using Points = TBeatDelineator::Points;

  const Scale& s1;
  const Scale& s2;
  const Scale& s4;
  double thr2;
  double thr4;
  int rate;

  // An extremum of 2^2 at distance 2, or else of 2^1 at distance 1.
  bool atExtremum(int k) const { return s2.isExtremum(k, 2) || s1.isExtremum(k, 1); }

  // The largest (polarity +1) or most negative (-1) 2^2 value beyond `level` at an
  // extremum, walking from `first` in `step`s while within `limit`; -1 when none.
  int extreme(int first, int step, double limit, int polarity, double level) const {
    int best = -1;
    for (int k = first; step > 0 ? k <= limit : k >= limit; k += step) {
      const double v = s2[k];
      if ((polarity > 0 ? v > level : v < level) && (best < 0 || polarity * v > polarity * s2[best]) &&
          atExtremum(k))
        best = k;
    }
    return best;
  }

  // A side wave of the QRS on 2^2: the extremum of `polarity` walking from the main
  // wave's extremum at `from` in `step`s (-1 when none), the QRS boundary beyond it,
  // and the wave's peak where 2^2 turns to its sign (0 when it does not).
  struct SideWave {
    int extremum = -1;
    int boundary = 0;
    int peak = 0;
  };

  SideWave sideWave(int from, int step, int polarity) const {
    SideWave side;
    const int extremum =
        extreme(from, step, from + step * sideWaveWindow * rate, polarity, polarity * (sideWaveLevel * thr2));
    if (extremum < 0 || extremum == from) return side;
    side.extremum = extremum;
    side.boundary = static_cast<int>(extremum + step * qrsBoundaryOffset * rate);
    int k = from;
    while (k != extremum && polarity * s2[k] <= 0) k += step;
    if (polarity * s2[k] > 0) side.peak = k - step;
    return side;
  }

  // The QRS from the largest and the most negative extrema of 2^2 near the fiducial:
  // the main wave peaks at the zero crossing of 2^1 between them, the side waves lie
  // beyond.
  void qrs(int fiducial, Points& p) const {
    const int from = static_cast<int>(fiducial - mainWaveHalfWindow * rate);
    const double to = fiducial + mainWaveHalfWindow * rate;
    const int M = extreme(from, 1, to, 1, 0.0);
    const int m = extreme(from, 1, to, -1, 0.0);
    if (M < 0 || m < 0) return;
    const int polarity = m < M ? 1 : -1;
    const int first = std::min(M, m), last = std::max(M, m);
    int k = first;
    while (k <= last && polarity * s1[k] <= 0) ++k;
    p.mainPeak = std::abs(s1[k - 1]) <= std::abs(s1[k]) ? k - 1 : k;
    p.qrsOnset = static_cast<int>(first - qrsBoundaryMargin * rate);
    p.qrsEnd = static_cast<int>(last + qrsBoundaryMargin * rate);
    const SideWave before = sideWave(first, -1, polarity);
    const SideWave after = sideWave(last, 1, -polarity);
    if (before.extremum >= 0) p.qrsOnset = before.boundary;
    if (after.extremum >= 0) p.qrsEnd = after.boundary;

    if (polarity > 0) {
      p.q = before.peak;
      p.r = p.mainPeak;
      p.s = after.peak;
      // The QRS ends where 2^2 has climbed back above half of the S wave's extremum.
      if (after.extremum >= 0) {
        const double level = sWaveReturn * s2[after.extremum];
        k = after.extremum;
        while (k < after.extremum + sideWaveWindow * rate && s2[k] < level) ++k;
        if (s2[k] >= level) p.qrsEnd = k;
      }
    } else if (before.peak) {  // R S
      p.r = before.peak;
      p.s = p.mainPeak;
    } else if (after.peak) {  // Q R
      p.q = p.mainPeak;
      p.r = after.peak;
    } else {  // QS
      p.q = p.mainPeak;
      p.s = p.mainPeak;
    }
  }

  // The P wave on 2^4 before the QRS onset and not earlier than 0.4 RR before the
  // fiducial: peak at the zero crossing between its extrema.
  void pWave(int fiducial, int rr, Points& p) const {
    if (!p.mainPeak) return;
    int start = static_cast<int>(p.qrsOnset - pSearchLength * rate);
    if (start < fiducial - pSearchRR * rr) start = static_cast<int>(fiducial - pSearchRR * rr);
    if (start < firstSearchable) start = firstSearchable;
    const int end = static_cast<int>(p.qrsOnset - pSearchEndGap * rate);
    int M, m;
    s4.extremes(start, end, pWaveLevel * thr4, M, m);
    if (M < 0 || m < 0) return;
    // The walk from the later extremum back to the zero crossing.
    const int later = std::max(M, m), earlier = std::min(M, m), polarity = M > m ? 1 : -1;
    int e = later;
    while (e >= earlier && polarity * s4[e] >= 0) --e;
    if (e < earlier) return;
    p.pPeak = std::abs(s4[e + 1]) <= std::abs(s4[e]) ? e + 1 : e;
    p.pOnset = std::max(0, static_cast<int>(earlier - pBoundaryOffset * rate));
    p.pEnd = static_cast<int>(later + pBoundaryOffset * rate);
    if (p.pEnd >= p.qrsOnset) p.pEnd = p.qrsOnset - 1;
  }

  // The T wave on 2^4 after the QRS, within the beat of n samples: peak at the zero
  // crossing between its extrema.
  void tWave(int fiducial, int rr, int n, Points& p) const {
    const int start = static_cast<int>(fiducial + tSearchGap * rate);
    int end = rr >= longRR * rate ? static_cast<int>(fiducial + tSearchLength * rate)
                                  : static_cast<int>(fiducial + tSearchRR * rr);
    if (end > n - 3) end = n - 3;
    int M, m;
    s4.extremes(start, end, tWaveLevel * thr4, M, m);
    if (M < 0 || m < 0) return;
    // The walk from the earlier extremum on to the zero crossing.
    const int earlier = std::min(M, m), later = std::max(M, m), polarity = m < M ? 1 : -1;
    int i = earlier;
    while (i <= later && polarity * s4[i] <= 0) ++i;
    if (i > later) return;
    p.tPeak = std::abs(s4[i - 1]) <= std::abs(s4[i]) ? i - 1 : i;
    p.tOnset = static_cast<int>(earlier - tBoundaryOffset * rate);
    p.tEnd = static_cast<int>(later + tBoundaryOffset * rate);
    if (p.tOnset <= p.qrsEnd) p.tOnset = p.qrsEnd + 1;
    if (p.tEnd >= n) p.tEnd = n - 1;
  }
};

}  // namespace

TBeatDelineator::TBeatDelineator() : filters{scaleFilter(1), scaleFilter(2), scaleFilter(4)} {}

void TBeatDelineator::delineate(const Vector& beat, int rate, int fiducial, int rr) {
  if (rate != 250) throw ErgoError("TBeatDelineator::delineate : expecting 250 hz sampling rate");
  points = Points{};
  auto scale = [&](const Vector& filter) {
    return Scale{vectorShift(vectorConvolve(beat, filter), -(filter.getSize() / 2))};
  };
  const Scale s1 = scale(filters[0]), s2 = scale(filters[1]), s4 = scale(filters[2]);
  const BeatWaves waves{s1, s2, s4, scale2Threshold * s2.rms(), scale4Threshold * s4.rms(), rate};
  waves.qrs(fiducial, points);
  waves.pWave(fiducial, rr, points);
  waves.tWave(fiducial, rr, beat.getSize(), points);
}
