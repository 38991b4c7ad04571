#include "TOnlineWaveletQRSDetector.h"

#include <cmath>
#include <cstdlib>
#include <initializer_list>

namespace {

using BeatData = TOnlineQRSDetector::BeatData;
constexpr int absent = TOnlineQRSDetector::absent;

bool present(int position) { return position > absent; }

int sign(int x) { return (x > 0) - (x < 0); }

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
    filters[k] = std::make_unique<TConvolutionStreamFilter<T, double>>(taps.data(), static_cast<int>(taps.size()));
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
  TScales w;
  for (int k = 0; k < TWaveletTransform::scaleCount; ++k) w.rings[k] = rings[k].get();
  w.channel = channel;
  return detectLead(leads[channel], from, to, w, out);
}

template <typename T>
void TOnlineWaveletQRSDetector<T>::reset() {
  leads.clear();
  for (auto& ring : rings) ring.reset();
  for (auto& filter : filters) filter.reset();
  TOnlineQRSDetector::reset();
}

template <typename T>
int TOnlineWaveletQRSDetector<T>::detectLead(TLeadState& lead, int from, int to, const TScales& w, BeatData* out) {
  const double fs = lead.rate;
  TMarker& markers = lead.markers;

  double thr[4];
  if (!thresholds(lead, to, w, thr)) {
    markers.shift(to - from);
    return 0;
  }

  findMarkers(lead, thr, from, to, w);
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
    } else if (!searchedBack && rr > 1.4 * lead.meanRR) {
      const double lowered[4] = {0.7 * thr[0], 0.7 * thr[1], 0.7 * thr[2], 0.7 * thr[3]};
      findMarkers(lead, lowered, static_cast<int>(lead.previousBeat + 0.15 * fs), static_cast<int>(z - 0.15 * fs), w);
      advance = markers.next(lead.previousBeat - 1, to);
      searchedBack = true;
    } else {
      if (lead.hasPreviousBeat) delineateLead(lead, thr, lead.previousBeat, z, w, out[count++]);
      lead.previousBeat = z;
      lead.hasPreviousBeat = true;
      searchedBack = false;
      if (rr > 0.15 && rr < 2.0) lead.meanRR = 0.8 * lead.meanRR + 0.2 * rr;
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
                                               const TScales& w) {
  const double fs = lead.rate;
  const double h = lead.searchHalfWindow * fs;
  const double r = lead.redundancyWindow * fs;
  TMarker& markers = lead.markers;

  // Modulus maxima lined up across scales 2^4, 2^3 and 2^2.
  for (int n = from; n < to; ++n) {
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
    for (int m = static_cast<int>(n - 0.15 * fs); m <= n + 0.15 * fs && !paired; ++m) paired = markers.get(m) == -marker;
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
void TOnlineWaveletQRSDetector<T>::delineateLead(TLeadState& lead, const double* thr, int b, int nb, const TScales& w,
                                                 BeatData& out) {
  const double fs = lead.rate;
  const double meanRR = lead.meanRR;
  out = BeatData{};
  out.fiducial = b;

  // Main wave on 2^2.
  int M = absent, m = absent, maxValue = 0, minValue = 0;
  for (int k = static_cast<int>(b - 0.1 * fs); k <= b + 0.1 * fs; ++k) {
    if (!isExtremum(w, 2, k, {2, 3})) continue;
    const int v = w(2, k);
    if (v > 0 && (!present(M) || v > maxValue)) {
      M = k;
      maxValue = v;
    }
    if (v < 0 && (!present(m) || v < minValue)) {
      m = k;
      minValue = v;
    }
  }
  const double sideLevel = 0.1 * thr[1];
  if (present(M) && present(m) && m < M) {
    out.qrsPolarity = 1;
    int k = m;
    while (k <= M && w(2, k) <= 0) ++k;
    out.r = crossing(w, 2, k);

    const int g = extreme(w, 2, M, 1, M + 0.05 * fs, -1, -sideLevel, {2, 3});
    if (present(g) && g > M) {
      out.qrsEnd = static_cast<int>(g + 0.005 * fs);
      k = M;
      while (k < g && w(2, k) >= 0) ++k;
      if (w(2, k) < 0) out.s = k - 1;
    } else {
      out.qrsEnd = static_cast<int>(M + 0.05 * fs - 0.01 * fs);
    }
    const int t = extreme(w, 2, m, -1, m - 0.05 * fs, 1, sideLevel, {2, 3});
    if (present(t) && t < m) {
      out.qrsOnset = static_cast<int>(t - 0.005 * fs);
      k = m;
      while (k > t && w(2, k) <= 0) --k;
      if (w(2, k) > 0) out.q = k + 1;
    } else {
      out.qrsOnset = static_cast<int>(m - 0.05 * fs + 0.01 * fs);
    }
  } else if (present(M) && present(m) && M < m) {
    out.qrsPolarity = -1;
    int k = M;
    while (k <= m && w(2, k) >= 0) ++k;
    const int p = crossing(w, 2, k);
    int rBefore = absent, rAfter = absent;

    const int o = extreme(w, 2, M, -1, M - 0.05 * fs, -1, -sideLevel, {2, 3});
    if (present(o) && o < M) {
      out.qrsOnset = static_cast<int>(o - 0.005 * fs);
      k = M;
      while (k > o && w(2, k) >= 0) --k;
      if (w(2, k) < 0) rBefore = k + 1;
    } else {
      out.qrsOnset = static_cast<int>(M - 0.05 * fs + 0.01 * fs);
    }
    const int h = extreme(w, 2, m, 1, m + 0.05 * fs, 1, sideLevel, {2, 3});
    if (present(h) && h > m) {
      out.qrsEnd = static_cast<int>(h + 0.005 * fs);
      k = m;
      while (k < h && w(2, k) <= 0) ++k;
      if (w(2, k) > 0) rAfter = k - 1;
    } else {
      out.qrsEnd = static_cast<int>(m + 0.05 * fs - 0.01 * fs);
    }
    if (present(rBefore)) {
      out.r = rBefore;
      out.s = p;
    } else if (present(rAfter)) {
      out.q = p;
      out.r = rAfter;
    } else {
      out.q = p;
      out.s = p;
    }
  }

  // P wave on 2^4, before the QRS.
  int start;
  if (lead.hasPreviousTEnd && lead.previousTEnd > b - 0.3 * fs)
    start = static_cast<int>(lead.previousTEnd + 0.05 * fs);
  else if (present(out.qrsOnset))
    start = static_cast<int>(out.qrsOnset - 0.25 * fs);
  else if (present(out.q))
    start = static_cast<int>(out.q - 0.25 * fs);
  else if (present(out.r))
    start = static_cast<int>(out.r - 0.3 * fs);
  else
    start = static_cast<int>(b - 0.3 * fs);
  const int end = present(out.qrsOnset) ? static_cast<int>(out.qrsOnset - 0.005 * fs)
                  : present(out.q)      ? static_cast<int>(out.q - 0.01 * fs)
                  : present(out.r)      ? static_cast<int>(out.r - 0.05 * fs)
                                        : static_cast<int>(b - 0.05 * fs);
  const int M4 = extreme(w, 4, start, 1, end, 1, 0.3 * thr[3], {2});
  const int m4 = extreme(w, 4, start, 1, end, -1, -0.3 * thr[3], {2});
  if (present(M4) && present(m4)) {
    if (m4 < M4) {
      int e = M4;
      while (e >= m4 && w(4, e) >= 0) --e;
      if (e >= m4) {
        out.pPeak = std::abs(w(4, e)) >= std::abs(w(4, e + 1)) ? e + 1 : e;
        out.pPolarity = 1;
        out.pOnset = static_cast<int>(m4 - 0.01 * fs);
        out.pEnd = static_cast<int>(M4 + 0.01 * fs);
      }
    } else {
      int f = m4;
      while (f >= M4 && w(4, f) <= 0) --f;
      if (f >= M4) {
        out.pPeak = std::abs(w(4, f)) >= std::abs(w(4, f + 1)) ? f + 1 : f;
        out.pPolarity = -1;
        out.pOnset = static_cast<int>(M4 - 0.01 * fs);
        out.pEnd = static_cast<int>(m4 + 0.01 * fs);
      }
    }
  }

  // T wave on 2^4, never closer than 0.1 s to the next fiducial.
  const int tStart = static_cast<int>(b + 0.1 * fs);
  const double limit = nb - 0.1 * fs;
  int tEnd;
  if (limit < b + 0.35 * fs) {
    tEnd = static_cast<int>(limit);
  } else {
    tEnd = static_cast<int>(b + fs * (meanRR >= 0.7 ? 0.4 : meanRR / 2));
    if (tEnd > limit) tEnd = static_cast<int>(limit);
  }
  const int M5 = extreme(w, 4, tStart, 1, tEnd, 1, 0.5 * thr[3], {2});
  const int m5 = extreme(w, 4, tStart, 1, tEnd, -1, -0.5 * thr[3], {2});
  if (present(M5) && present(m5)) {
    if (m5 < M5) {
      int i = m5;
      while (i <= M5 && w(4, i) <= 0) ++i;
      if (i <= M5) {
        out.tPeak = std::abs(w(4, i)) >= std::abs(w(4, i - 1)) ? i - 1 : i;
        out.tPolarity = 1;
        out.tOnset = static_cast<int>(m5 - 0.02 * fs);
        out.tEnd = static_cast<int>(M5 + 0.02 * fs);
      }
    } else {
      int j = M5;
      while (j <= m5 && w(4, j) >= 0) ++j;
      if (j <= m5) {
        out.tPeak = std::abs(w(4, j)) >= std::abs(w(4, j - 1)) ? j - 1 : j;
        out.tPolarity = -1;
        out.tOnset = static_cast<int>(M5 - 0.02 * fs);
        out.tEnd = static_cast<int>(m5 + 0.02 * fs);
      }
    }
  }

  lead.hasPreviousTEnd = true;
  if (present(out.tEnd))
    lead.previousTEnd = out.tEnd;
  else if (present(out.tPeak))
    lead.previousTEnd = static_cast<int>(out.tPeak + 0.1 * fs);
  else if (present(out.tOnset))
    lead.previousTEnd = static_cast<int>(out.tOnset + 0.2 * fs);
  else if (present(out.qrsEnd))
    lead.previousTEnd = static_cast<int>(out.qrsEnd + 0.3 * fs);
  else if (present(out.s))
    lead.previousTEnd = static_cast<int>(out.s + 0.4 * fs);
  else if (present(out.r))
    lead.previousTEnd = static_cast<int>(out.r + 0.4 * fs);
  else
    lead.previousTEnd = static_cast<int>(b + 0.4 * fs);
}

template class TOnlineWaveletQRSDetector<short>;
