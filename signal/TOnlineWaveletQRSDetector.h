#pragma once
// Per-lead on-line QRS detection on the wavelet transform (after Martinez et al.,
// "A wavelet-based ECG delineator", IEEE TBME 51(4), 2004): the four scales of every
// lead are computed as samples arrive; modulus maxima that line up across scales
// 2^4, 2^3 and 2^2 become markers, opposite markers closer than 0.15 s pair into a
// QRS (fiducial at the zero crossing of scale 2^2), with an adaptive RMS threshold,
// a 0.15 s refractory period and a search-back at 70% thresholds after an RR longer
// than 1.4 mean RR (or 1.4 times the last RR when shorter, so that a sudden tachycardia's
// missed beats are looked for again). Each accepted complex is delineated once the next
// one is found. Samples arrive in blocks: a block's markers are judged isolated or
// redundant with the markers of the 0.3 s after it found too.
//
// Measured in the live chain with the fusion of TOnlineQRSDetector: the valid beats of
// `ecg_replay RECORD` (bench/, every channel at 250 Hz) matched to the record's .atr beats
// within 150 ms (ANSI/AAMI EC57), on the shared recordings:
//   MIT-BIH 100   Se  99.96 %  +P 100.00 %     MIT-BIH 208   Se  99.56 %  +P  99.97 %
//   MIT-BIH 105   Se  99.57 %  +P  99.38 %     QT sel302     Se 100.00 %  +P 100.00 %
//   MIT-BIH 119   Se  99.95 %  +P 100.00 %     QT sele0203   Se 100.00 %  +P 100.00 %
// 105 is the noisiest of them; sele0203 is run with --center, as its 4 to 7 mV offset
// saturates the +-2 mV input otherwise. With electrode-motion noise added as the MIT-BIH
// Noise Stress Test made it, see the README ("Beats in noise").
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "TBufferedSignal.h"
#include "TConvolutionStreamFilter.h"
#include "TMarker.h"
#include "TOnlineQRSDetector.h"
#include "TWaveletTransform.h"

template <typename T>
class TOnlineWaveletQRSDetector : public TOnlineQRSDetector {
 public:
  // Detection state of one lead.
  struct TLeadState {
    explicit TLeadState(int markerCount) : markers(markerCount) {}
    TMarker markers;                                  // the last and next 10 s
    static constexpr double searchHalfWindow = 0.05;  // s, across scales
    static constexpr double redundancyWindow = 0.2;   // s
    double rate = 250.0;
    int resolution = 16;
    double meanRR = 0.75;  // s
    double lastRR = 0.0;   // s, of the last beat accepted; 0 after a gap
    // The RR a search-back is measured against: the mean, or the last RR when shorter, as at
    // a tachycardia's onset, which the mean follows only over several beats.
    double usualRR() const { return lastRR > 0.0 ? std::min(meanRR, lastRR) : meanRR; }
    int lastProcessed = 0;      // the last marker consumed by pairing
    bool hasCandidate = false;  // an unpaired marker waiting for its partner
    int candidate = 0;
    bool hasPreviousBeat = false;  // fiducial of the last accepted QRS
    int previousBeat = 0;
    bool hasPreviousTEnd = false;
    int previousTEnd = 0;
    // Sums of squares of each scale over the threshold window [sumFrom, sumTo), carried
    // from call to call: a scale sample never changes once computed.
    bool hasSums = false;
    int sumFrom = 0;
    int sumTo = 0;
    std::array<long long, TWaveletTransform::scaleCount> squareSums{};
  };

  using Rings = std::array<TBufferedSignal<double>*, TWaveletTransform::scaleCount>;

  // The four scale channels of one lead as they stand (until the rings grow), read as whole
  // numbers (the stored value truncated toward zero; 0 outside the ring's window).
  class TScales {
   public:
    TScales(const Rings& rings, int channel)
        : views{rings[0]->view(channel), rings[1]->view(channel), rings[2]->view(channel),
                rings[3]->view(channel)} {}
    // Scale 2^k at sample j, k in 1..4.
    int operator()(int k, int j) const { return views[k - 1][j]; }

   private:
    std::array<TBufferedSignal<double>::View, TWaveletTransform::scaleCount> views;
  };

  TOnlineWaveletQRSDetector();

  // Builds the scale filters and rings (10 source blocks each) and one lead state
  // per channel; the look-ahead becomes one second.
  void setSignal(TSignal* signal, double start, double end) override;
  // Brings every scale ring up to date, then detects in the channel's lead.
  int processChannel(int channel, int from, int to, BeatData* out) override;
  int pendingBeat(int channel) const override;
  void reset() override;

  TLeadState initLeadState() const;

  // The lead core: detects over from..to-1 and writes one record per accepted beat
  // that has a successor; returns their number.
  static int detectLead(TLeadState& lead, int from, int to, const TScales& w, BeatData* out);
  // Marks the modulus-maxima lines over from..to-1 with thresholds thr[0..3]; with `ahead`,
  // also those of the `ahead` samples after `to`, so that a marker near `to` is judged
  // isolated or redundant against the markers beyond it.
  static void findMarkers(TLeadState& lead, const double* thr, int from, int to, const TScales& w,
                          int ahead = 0);
  // Thresholds thr[0..3] from the last 4 s before `to`; false when all are under the
  // noise floor.
  static bool thresholds(TLeadState& lead, int to, const TScales& w, double* thr);
  // Wave points of the beat at b, whose successor is at nb.
  static void delineateLead(TLeadState& lead, const double* thr, int b, int nb, const TScales& w,
                            BeatData& out);

 private:
  std::array<std::unique_ptr<TBufferedSignal<double>>, TWaveletTransform::scaleCount> rings;
  std::array<std::unique_ptr<TConvolutionStreamFilter<T, double>>, TWaveletTransform::scaleCount> filters;
  std::vector<TLeadState> leads;
};

extern template class TOnlineWaveletQRSDetector<short>;
