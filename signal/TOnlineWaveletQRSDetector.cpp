#include "TOnlineWaveletQRSDetector.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace {

using BeatData = TOnlineQRSDetector::BeatData;
constexpr int absent = TOnlineQRSDetector::absent;

bool present(int position) {
  return position > absent;
}

int sign(int x) {
  return (x > 0) - (x < 0);
}

template <typename Scales>
bool isExtremum(const Scales& w, int k, int x, std::initializer_list<int> distances) {
  const int v = w(k, x);
  for (int d : distances) {
    const int before = w(k, x - d), after = w(k, x + d);
    if ((before < v && after < v) || (before > v && after > v)) return true;
  }
  return false;
}

// The largest positive (polarity +1) or most negative (-1) value of scale k beyond
// `level` at an extremum at one of `distances`, walking from `first` in `step`s while
// within `limit`; the first found wins ties. Absent when none.
template <typename Scales>
int extreme(const Scales& w, int k, int first, int step, double limit, int polarity, double level,
            std::initializer_list<int> distances) {
  int best = absent, bestValue = 0;
  for (int x = first; step > 0 ? x <= limit : x >= limit; x += step) {
    const int v = w(k, x);
    const bool beyond = polarity > 0 ? v > level : v < level;
    if (!beyond || (present(best) && polarity * v <= polarity * bestValue) || !isExtremum(w, k, x, distances))
      continue;
    best = x;
    bestValue = v;
  }
  return best;
}

// Of the two samples around a zero crossing (k - 1 and k), the one nearer zero;
// k - 1 on ties.
template <typename Scales>
int crossing(const Scales& w, int scale, int k) {
  return std::abs(w(scale, k - 1)) <= std::abs(w(scale, k)) ? k - 1 : k;
}

// Wave delineation of one beat of one lead, all times in s.
constexpr double mainWaveHalfWindow = 0.1;   // around the fiducial, for the QRS's main wave on 2^2
constexpr double sideWaveWindow = 0.05;      // beyond the main wave, for Q, R' or S on 2^2
constexpr double sideWaveLevel = 0.1;        // of the 2^2 threshold
constexpr double qrsBoundaryOffset = 0.005;  // from a side wave's extremum to the QRS onset or end
constexpr double qrsBoundaryInset = 0.01;    // from the window's edge when no side wave shows
constexpr double recentTEndWindow = 0.3;     // before the fiducial: a T end closer bounds the P search
constexpr double afterPreviousT = 0.05;      // from the previous T end to the P search's start
constexpr double pWaveLevel = 0.3;           // of the 2^4 threshold
constexpr double pBoundaryOffset = 0.01;     // from the P's extrema on 2^4 to its onset and end
constexpr double tSearchGap = 0.1;           // between the T search and this and the next fiducial
constexpr double shortRRLimit = 0.35;        // a next fiducial nearer than this ends the T search there
// The T search runs this long past the fiducial, or half the mean RR when that is shorter
// than `longMeanRR`.
constexpr double tSearchLength = 0.4;
constexpr double longMeanRR = 0.7;
constexpr double tWaveLevel = 0.5;        // of the 2^4 threshold
constexpr double tBoundaryOffset = 0.02;  // from the T's extrema on 2^4 to its onset and end
constexpr double lateToTEnd = 0.4;        // from the S, the R or the fiducial to the T end

// The QRS point the P search ends before, with the search's start and end before it.
struct PSearchAnchor {
  int position;
  double startBefore;  // s
  double endBefore;    // s
};

// A position from which the T wave's end is estimated, and its distance to it.
struct TEndEstimate {
  int position;
  double toTEnd;  // s
};

// Wave points of the beat at b of one lead on the scales `w`, written into `out`;
// thr[0..3] are the lead's detection thresholds of scales 2^1..2^4.
template <typename Scales>
struct LeadDelineation {
  const Scales& w;
  double fs;
  const double* thr;
  BeatData& out;

  // A side wave of the QRS on 2^2: the extremum of `polarity` walking from the main
  // wave's extremum at `from` in `step`s, and the QRS boundary it sets.
  struct SideWave {
    int boundary;
    int peak = absent;  // where 2^2 turns to the side wave's sign
  };

  SideWave sideWave(int from, int step, int polarity) const {
    const double level = polarity * (sideWaveLevel * thr[1]);
    const int extremum =
        extreme(w, 2, from, step, from + step * sideWaveWindow * fs, polarity, level, {2, 3});
    if (!present(extremum) || extremum == from)
      return {static_cast<int>(from + step * sideWaveWindow * fs - step * qrsBoundaryInset * fs)};
    SideWave side{static_cast<int>(extremum + step * qrsBoundaryOffset * fs)};
    int k = from;
    while (k != extremum && polarity * w(2, k) <= 0) k += step;
    if (polarity * w(2, k) > 0) side.peak = k - step;
    return side;
  }

  // The QRS from the largest and the most negative extrema of 2^2 near the fiducial:
  // the main wave peaks at the zero crossing between them, the side waves lie beyond.
  void qrs(int b) const {
    const int from = static_cast<int>(b - mainWaveHalfWindow * fs);
    const double to = b + mainWaveHalfWindow * fs;
    const int M = extreme(w, 2, from, 1, to, 1, 0.0, {2, 3});
    const int m = extreme(w, 2, from, 1, to, -1, 0.0, {2, 3});
    if (!present(M) || !present(m)) return;
    out.qrsPolarity = m < M ? 1 : -1;
    const int first = std::min(M, m), last = std::max(M, m);
    int k = first;
    while (k <= last && out.qrsPolarity * w(2, k) <= 0) ++k;
    const int peak = crossing(w, 2, k);
    const SideWave before = sideWave(first, -1, out.qrsPolarity);
    const SideWave after = sideWave(last, 1, -out.qrsPolarity);
    out.qrsOnset = before.boundary;
    out.qrsEnd = after.boundary;
    if (out.qrsPolarity > 0) {
      out.q = before.peak;
      out.r = peak;
      out.s = after.peak;
    } else if (present(before.peak)) {  // R S
      out.r = before.peak;
      out.s = peak;
    } else if (present(after.peak)) {  // Q R
      out.q = peak;
      out.r = after.peak;
    } else {  // QS
      out.q = peak;
      out.s = peak;
    }
  }

  // The P wave on 2^4 before the QRS, not before the previous beat's T wave when it
  // ended within the last 0.3 s: peak at the zero crossing between its extrema.
  void pWave(int b, int previousTEnd) const {
    const PSearchAnchor anchor = present(out.qrsOnset) ? PSearchAnchor{out.qrsOnset, 0.25, 0.005}
                                 : present(out.q)      ? PSearchAnchor{out.q, 0.25, 0.01}
                                 : present(out.r)      ? PSearchAnchor{out.r, 0.3, 0.05}
                                                       : PSearchAnchor{b, 0.3, 0.05};
    const int start = present(previousTEnd) && previousTEnd > b - recentTEndWindow * fs
                          ? static_cast<int>(previousTEnd + afterPreviousT * fs)
                          : static_cast<int>(anchor.position - anchor.startBefore * fs);
    const int end = static_cast<int>(anchor.position - anchor.endBefore * fs);
    const int M = extreme(w, 4, start, 1, end, 1, pWaveLevel * thr[3], {2});
    const int m = extreme(w, 4, start, 1, end, -1, -pWaveLevel * thr[3], {2});
    if (!present(M) || !present(m)) return;
    // Walking back from the later extremum to the zero crossing.
    const int earlier = std::min(M, m), later = std::max(M, m), polarity = m < M ? 1 : -1;
    int e = later;
    while (e >= earlier && polarity * w(4, e) >= 0) --e;
    if (e < earlier) return;
    out.pPeak = std::abs(w(4, e)) >= std::abs(w(4, e + 1)) ? e + 1 : e;
    out.pPolarity = static_cast<short>(polarity);
    out.pOnset = static_cast<int>(earlier - pBoundaryOffset * fs);
    out.pEnd = static_cast<int>(later + pBoundaryOffset * fs);
  }

  // The T wave on 2^4 after the QRS, never closer than 0.1 s to the next fiducial at
  // nb: peak at the zero crossing between its extrema.
  void tWave(int b, int nb, double meanRR) const {
    const int start = static_cast<int>(b + tSearchGap * fs);
    const double limit = nb - tSearchGap * fs;
    int end;
    if (limit < b + shortRRLimit * fs) {
      end = static_cast<int>(limit);
    } else {
      end = static_cast<int>(b + fs * (meanRR >= longMeanRR ? tSearchLength : meanRR / 2));
      if (end > limit) end = static_cast<int>(limit);
    }
    const int M = extreme(w, 4, start, 1, end, 1, tWaveLevel * thr[3], {2});
    const int m = extreme(w, 4, start, 1, end, -1, -tWaveLevel * thr[3], {2});
    if (!present(M) || !present(m)) return;
    // Walking on from the earlier extremum to the zero crossing.
    const int earlier = std::min(M, m), later = std::max(M, m), polarity = m < M ? 1 : -1;
    int i = earlier;
    while (i <= later && polarity * w(4, i) <= 0) ++i;
    if (i > later) return;
    out.tPeak = std::abs(w(4, i)) >= std::abs(w(4, i - 1)) ? i - 1 : i;
    out.tPolarity = static_cast<short>(polarity);
    out.tOnset = static_cast<int>(earlier - tBoundaryOffset * fs);
    out.tEnd = static_cast<int>(later + tBoundaryOffset * fs);
  }

  // Where this beat's T wave ends, from the latest point found: it bounds the next
  // beat's P search.
  int expectedTEnd(int b) const {
    const TEndEstimate estimates[] = {{out.tEnd, 0.0},   {out.tPeak, 0.1},    {out.tOnset, 0.2},
                                      {out.qrsEnd, 0.3}, {out.s, lateToTEnd}, {out.r, lateToTEnd}};
    for (const TEndEstimate& estimate : estimates)
      if (present(estimate.position)) return static_cast<int>(estimate.position + estimate.toTEnd * fs);
    return static_cast<int>(b + lateToTEnd * fs);
  }
};

}  // namespace

template <typename T>
TOnlineWaveletQRSDetector<T>::TOnlineWaveletQRSDetector() = default;

template <typename T>
typename TOnlineWaveletQRSDetector<T>::TLeadState TOnlineWaveletQRSDetector<T>::initLeadState() const {
  TLeadState lead(10 * signal->getSampleRate());
  lead.rate = signal->getSampleRate();
  lead.resolution = signal->getResolution();
  return lead;
}

template <typename T>
void TOnlineWaveletQRSDetector<T>::setSignal(TSignal* newSignal, double start, double end) {
  TOnlineQRSDetector::setSignal(newSignal, start, end);
  delay = signal->getSampleRate();
  for (int k = 0; k < TWaveletTransform::scaleCount; ++k) {
    const std::vector<double>& taps = TWaveletTransform::scaleFilter(k);
    filters[k] =
        std::make_unique<TConvolutionStreamFilter<T, double>>(taps.data(), static_cast<int>(taps.size()));
    rings[k] = std::make_unique<TBufferedSignal<double>>(signal->getBlockSize(), 10 * signal->getBlockSize(),
                                                         signal->getChannelCount(), signal->getSampleRate());
    filters[k]->setInput(signal);
    filters[k]->setOutput(rings[k].get());
  }
  leads.clear();
  for (int c = 0; c < std::min(signal->getChannelCount(), maxLeads); ++c) leads.push_back(initLeadState());
}

template <typename T>
int TOnlineWaveletQRSDetector<T>::processChannel(int channel, int from, int to, BeatData* out) {
  for (auto& filter : filters) filter->process();
  Rings scales;
  for (int k = 0; k < TWaveletTransform::scaleCount; ++k) scales[k] = rings[k].get();
  return detectLead(leads[channel], from, to, TScales(scales, channel), out);
}

template <typename T>
int TOnlineWaveletQRSDetector<T>::pendingBeat(int channel) const {
  if (channel >= static_cast<int>(leads.size()) || !leads[channel].hasPreviousBeat) return absent;
  return leads[channel].previousBeat;
}

template <typename T>
void TOnlineWaveletQRSDetector<T>::reset() {
  leads.clear();
  for (auto& ring : rings) ring.reset();
  for (auto& filter : filters) filter.reset();
  TOnlineQRSDetector::reset();
}

template <typename T>
int TOnlineWaveletQRSDetector<T>::detectLead(TLeadState& lead, int from, int to, const TScales& w,
                                             BeatData* out) {
  const double fs = lead.rate;
  TMarker& markers = lead.markers;

  double thr[4];
  if (!thresholds(lead, to, w, thr)) {
    markers.shift(to - from);
    return 0;
  }

  // A marker is judged against the markers up to the redundancy window after it, and lies up
  // to two search half-windows from the scale-2^4 maximum that sets it.
  const double reach = lead.redundancyWindow + 2 * lead.searchHalfWindow;
  findMarkers(lead, thr, from, to, w, static_cast<int>(reach * fs));
  if (!lead.hasCandidate) {
    const int first = markers.next(lead.lastProcessed, to);
    lead.hasCandidate = first < to;
    lead.candidate = first;
  }

  int count = 0;
  bool searchedBack = false;
  while (lead.hasCandidate) {
    const int i = markers.next(lead.candidate, to);
    if (i >= to) break;
    const int candidateMarker = markers.get(lead.candidate), marker = markers.get(i);
    if (candidateMarker == marker || i - lead.candidate >= 0.15 * fs) {
      markers.set(lead.candidate, 0);
      lead.candidate = i;
      continue;
    }

    int z = (lead.candidate + i) / 2;
    if (candidateMarker != 0 && marker == -candidateMarker)
      for (int k = lead.candidate; k <= i; ++k)
        if (sign(w(2, k)) == marker) {
          z = k;
          break;
        }
    const double rr = lead.hasPreviousBeat ? (z - lead.previousBeat) / fs : 0.0;

    int advance = i;
    if (rr > 0 && rr < 0.15) {
      markers.set(lead.candidate, 0);
      markers.set(i, 0);
    } else if (!searchedBack && rr > 1.4 * lead.usualRR()) {
      const double lowered[4] = {0.7 * thr[0], 0.7 * thr[1], 0.7 * thr[2], 0.7 * thr[3]};
      findMarkers(lead, lowered, static_cast<int>(lead.previousBeat + 0.15 * fs),
                  static_cast<int>(z - 0.15 * fs), w);
      advance = markers.next(lead.previousBeat - 1, to);
      searchedBack = true;
    } else {
      if (lead.hasPreviousBeat) delineateLead(lead, thr, lead.previousBeat, z, w, out[count++]);
      lead.previousBeat = z;
      lead.hasPreviousBeat = true;
      searchedBack = false;
      const bool ordinary = rr > 0.15 && rr < 2.0;
      if (ordinary) lead.meanRR = 0.8 * lead.meanRR + 0.2 * rr;
      lead.lastRR = ordinary ? rr : 0.0;
    }

    lead.lastProcessed = advance;
    const int next = markers.next(advance, to);
    lead.hasCandidate = next < to;
    lead.candidate = next;
  }
  markers.shift(to - from);
  return count;
}

template <typename T>
bool TOnlineWaveletQRSDetector<T>::thresholds(TLeadState& lead, int to, const TScales& w, double* thr) {
  // Scaled RMS of each scale over the last 4 s; the window's sums of squares are
  // updated with the samples that entered and left it since the last call.
  const double fs = lead.rate;
  const int from = static_cast<int>(to - 4 * fs);
  const bool update = lead.hasSums && lead.sumFrom <= from && from <= lead.sumTo && lead.sumTo <= to;
  auto sumOfSquares = [&](int k, int first, int end) {
    long long sum = 0;
    for (int j = first; j < end; ++j) {
      const long long v = w(k + 1, j);
      sum += v * v;
    }
    return sum;
  };
  constexpr double scaleFactor[4] = {1.0, 1.25, 1.25, 0.5};
  bool aboveFloor = false;
  for (int k = 0; k < 4; ++k) {
    long long& sum = lead.squareSums[k];
    if (update)
      sum += sumOfSquares(k, lead.sumTo, to) - sumOfSquares(k, lead.sumFrom, from);
    else
      sum = sumOfSquares(k, from, to);
    thr[k] = std::sqrt(sum / (4 * fs)) * scaleFactor[k];
    if (thr[k] > std::ldexp(1.0, lead.resolution) * 0.005) aboveFloor = true;
  }
  lead.hasSums = true;
  lead.sumFrom = from;
  lead.sumTo = to;
  return aboveFloor;
}

template <typename T>
void TOnlineWaveletQRSDetector<T>::findMarkers(TLeadState& lead, const double* thr, int from, int to,
                                               const TScales& w, int ahead) {
  const double fs = lead.rate;
  const double h = lead.searchHalfWindow * fs;
  const double r = lead.redundancyWindow * fs;
  TMarker& markers = lead.markers;

  // Modulus maxima lined up across scales 2^4, 2^3 and 2^2.
  for (int n = from; n < to + ahead; ++n) {
    const int v4 = w(4, n);
    if (std::abs(v4) < thr[3] || !isExtremum(w, 4, n, {2})) continue;
    for (int m = static_cast<int>(n - h); m <= n + h; ++m) {
      const int v3 = w(3, m);
      if (sign(v3) != sign(v4) || std::abs(v3) < thr[2] || !isExtremum(w, 3, m, {2, 3})) continue;
      for (int k = static_cast<int>(m - h); k <= m + h; ++k) {
        const int v2 = w(2, k);
        if (sign(v2) == sign(v3) && std::abs(v2) >= thr[1] && isExtremum(w, 2, k, {2, 3, 4}))
          markers.set(k, sign(v2));
      }
    }
  }

  // Isolated markers: no opposite marker within 0.15 s.
  for (int n = from; n < to; ++n) {
    const int marker = markers.get(n);
    if (!marker) continue;
    bool paired = false;
    for (int m = static_cast<int>(n - 0.15 * fs); m <= n + 0.15 * fs && !paired; ++m)
      paired = markers.get(m) == -marker;
    if (!paired) markers.set(n, 0);
  }

  // Redundant markers: of two equal markers within the window, the one weaker on 2^3 goes.
  for (int n = from; n < to; ++n) {
    const int marker = markers.get(n);
    if (!marker) continue;
    for (int m = static_cast<int>(n - r); m <= n + r; ++m) {
      if (m == n || markers.get(m) != marker) continue;
      if (std::abs(w(3, m)) > std::abs(w(3, n))) {
        markers.set(n, 0);
        break;
      }
      markers.set(m, 0);
    }
  }
}

template <typename T>
void TOnlineWaveletQRSDetector<T>::delineateLead(TLeadState& lead, const double* thr, int b, int nb,
                                                 const TScales& w, BeatData& out) {
  out = BeatData{};
  out.fiducial = b;
  const LeadDelineation<TScales> find{w, lead.rate, thr, out};
  find.qrs(b);
  find.pWave(b, lead.hasPreviousTEnd ? lead.previousTEnd : absent);
  find.tWave(b, nb, lead.meanRR);
  lead.hasPreviousTEnd = true;
  lead.previousTEnd = find.expectedTEnd(b);
}

template class TOnlineWaveletQRSDetector<short>;
