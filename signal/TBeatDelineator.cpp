#include "TBeatDelineator.h"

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

}  // namespace

TBeatDelineator::TBeatDelineator() : filters{scaleFilter(1), scaleFilter(2), scaleFilter(4)} {}

void TBeatDelineator::delineate(const Vector& beat, int rate, int fiducial, int rr) {
  if (rate != 250) throw ErgoError("TBeatDelineator::delineate : expecting 250 hz sampling rate");
  points = Points{};
  Points& p = points;
  const int n = beat.getSize();

  auto scale = [&](const Vector& filter) {
    return Scale{vectorShift(vectorConvolve(beat, filter), -(filter.getSize() / 2))};
  };
  const Scale s1 = scale(filters[0]), s2 = scale(filters[1]), s4 = scale(filters[2]);
  const double thr2 = 1.25 * s2.rms();
  const double thr4 = 0.5 * s4.rms();

  // An extremum of 2^2 at distance 2, or else of 2^1 at distance 1.
  auto atExtremum = [&](int k) { return s2.isExtremum(k, 2) || s1.isExtremum(k, 1); };
  // The largest (polarity +1) or most negative (-1) 2^2 value beyond `level` at an
  // extremum, walking from `first` in `step`s while within `limit`; -1 when none.
  auto extreme = [&](int first, int step, double limit, int polarity, double level) {
    int best = -1;
    for (int k = first; step > 0 ? k <= limit : k >= limit; k += step) {
      const double v = s2[k];
      if ((polarity > 0 ? v > level : v < level) && (best < 0 || polarity * v > polarity * s2[best]) && atExtremum(k))
        best = k;
    }
    return best;
  };

  // Main wave.
  const int M = extreme(static_cast<int>(fiducial - 0.1 * rate), 1, fiducial + 0.1 * rate, 1, 0.0);
  const int m = extreme(static_cast<int>(fiducial - 0.1 * rate), 1, fiducial + 0.1 * rate, -1, 0.0);
  if (M >= 0 && m >= 0 && m < M) {
    int k = m;
    while (k <= M && s1[k] <= 0) ++k;
    p.mainPeak = p.r = std::abs(s1[k - 1]) <= std::abs(s1[k]) ? k - 1 : k;
    p.qrsOnset = static_cast<int>(m - 0.02 * rate);
    p.qrsEnd = static_cast<int>(M + 0.02 * rate);

    const int g = extreme(M, 1, M + 0.05 * rate, -1, -0.1 * thr2);
    if (g >= 0 && g > M) {
      const double vg = s2[g];
      p.qrsEnd = static_cast<int>(g + 0.01 * rate);
      k = M;
      while (k < g && s2[k] >= 0) ++k;
      if (s2[k] < 0) p.s = k - 1;
      k = g;
      while (k < g + 0.05 * rate && s2[k] < 0.5 * vg) ++k;
      if (s2[k] >= 0.5 * vg) p.qrsEnd = k;
    }
    const int t = extreme(m, -1, m - 0.05 * rate, 1, 0.1 * thr2);
    if (t >= 0 && t < m) {
      p.qrsOnset = static_cast<int>(t - 0.01 * rate);
      k = m;
      while (k > t && s2[k] <= 0) --k;
      if (s2[k] > 0) p.q = k + 1;
    }
  } else if (M >= 0 && m >= 0 && M < m) {
    int k = M;
    while (k <= m && s1[k] >= 0) ++k;
    const int peak = std::abs(s1[k - 1]) <= std::abs(s1[k]) ? k - 1 : k;
    p.mainPeak = peak;
    p.qrsOnset = static_cast<int>(M - 0.02 * rate);
    p.qrsEnd = static_cast<int>(m + 0.02 * rate);
    int rBefore = 0, rAfter = 0;

    const int o = extreme(M, -1, M - 0.05 * rate, -1, -0.1 * thr2);
    if (o >= 0 && o < M) {
      p.qrsOnset = static_cast<int>(o - 0.01 * rate);
      k = M;
      while (k > o && s2[k] >= 0) --k;
      if (s2[k] < 0) rBefore = k + 1;
    }
    const int h = extreme(m, 1, m + 0.05 * rate, 1, 0.1 * thr2);
    if (h >= 0 && h > m) {
      p.qrsEnd = static_cast<int>(h + 0.01 * rate);
      k = m;
      while (k < h && s2[k] <= 0) ++k;
      if (s2[k] > 0) rAfter = k - 1;
    }
    if (rBefore) {
      p.r = rBefore;
      p.s = peak;
    } else if (rAfter) {
      p.q = peak;
      p.r = rAfter;
    } else {
      p.q = peak;
      p.s = peak;
    }
  }

  // P wave on 2^4, before the QRS onset and not earlier than 0.4 RR before the fiducial.
  if (p.mainPeak) {
    int start = static_cast<int>(p.qrsOnset - 0.2 * rate);
    if (start < fiducial - 0.4 * rr) start = static_cast<int>(fiducial - 0.4 * rr);
    if (start < 2) start = 2;
    const int end = static_cast<int>(p.qrsOnset - 0.005 * rate);
    int M4, m4;
    s4.extremes(start, end, 0.15 * thr4, M4, m4);
    if (M4 >= 0 && m4 >= 0) {
      // The walk from the later extremum back to the zero crossing.
      const int later = std::max(M4, m4), earlier = std::min(M4, m4), polarity = M4 > m4 ? 1 : -1;
      int e = later;
      while (e >= earlier && polarity * s4[e] >= 0) --e;
      if (e >= earlier) {
        p.pPeak = std::abs(s4[e + 1]) <= std::abs(s4[e]) ? e + 1 : e;
        p.pOnset = std::max(0, static_cast<int>(earlier - 0.02 * rate));
        p.pEnd = static_cast<int>(later + 0.02 * rate);
        if (p.pEnd >= p.qrsOnset) p.pEnd = p.qrsOnset - 1;
      }
    }
  }

  // T wave on 2^4.
  const int start = static_cast<int>(fiducial + 0.1 * rate);
  int end = rr >= 0.7 * rate ? static_cast<int>(fiducial + 0.4 * rate) : static_cast<int>(fiducial + 0.5 * rr);
  if (end > n - 3) end = n - 3;
  int M5, m5;
  s4.extremes(start, end, 0.2 * thr4, M5, m5);
  if (M5 >= 0 && m5 >= 0) {
    // The walk from the earlier extremum on to the zero crossing.
    const int earlier = std::min(M5, m5), later = std::max(M5, m5), polarity = m5 < M5 ? 1 : -1;
    int i = earlier;
    while (i <= later && polarity * s4[i] <= 0) ++i;
    if (i <= later) {
      p.tPeak = std::abs(s4[i - 1]) <= std::abs(s4[i]) ? i - 1 : i;
      p.tOnset = static_cast<int>(earlier - 0.04 * rate);
      p.tEnd = static_cast<int>(later + 0.04 * rate);
      if (p.tOnset <= p.qrsEnd) p.tOnset = p.qrsEnd + 1;
      if (p.tEnd >= n) p.tEnd = n - 1;
    }
  }
}
