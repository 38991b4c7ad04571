// Global intervals of a resting ECG: what the beats given change and what they must not.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "SyntheticEcg.h"
#include "TBufferedSignal.h"
#include "TRestingIntervals.h"

namespace {

constexpr int rate = 250;

// A synthetic ECG with a pacing spike of `spike` mV in every lead, 80 ms before each R peak,
// 30 ms before the QRS: one sample at 250 Hz, or spread as an acquisition of narrower band
// spreads it (a Gaussian of `spread` s).
struct PacedEcg {
  double millivolts(int channel, double t) const {
    const double since = t - (ecg.beatTime(0) - 0.08);
    const double phase = since - 0.8 * std::round(since / 0.8);
    const double shape = spread > 0.0 ? std::exp(-0.5 * phase * phase / (spread * spread))
                                      : (std::abs(phase) < 0.5 / rate ? 1.0 : 0.0);
    return ecg.millivolts(channel, t) + spike * shape;
  }
  int channelCount() const { return ecg.channelCount(); }
  const SyntheticEcg& ecg;
  double spike, spread;
};

// 20 s of a synthetic 13-lead ECG at `signalRate`, a beat every 0.8 s, paced with a spike
// of `spike` mV (`spread` as PacedEcg's).
struct Recording {
  explicit Recording(int signalRate = rate, int leads = 13, double spike = 0.0, double spread = 0.0)
      : ecg(leads, {.rr = 0.8, .firstBeat = 0.5}), signal(1024, 1024 * 32, leads, signalRate) {
    signal.setResolution(10);
    signal.setRange(-2.0, 2.0);
    appendSyntheticEcg(signal, PacedEcg{ecg, spike, spread}, 20L * signalRate, signalRate, 256.0);
  }
  std::vector<double> beats() const {
    std::vector<double> times;
    for (long k = 0; ecg.beatTime(k) < 19.5; ++k) times.push_back(ecg.beatTime(k));
    return times;
  }
  SyntheticEcg ecg;
  TBufferedSignal<short> signal;
};

// A T wave or noise taken for a beat neither moves the intervals nor shortens the RR of QTc;
// a detection a little off its QRS is anchored on it.
TEST(RestingIntervals, DetectionsOffTheQrsLeaveTheIntervals) {
  Recording recording;
  const auto clean = TRestingIntervals::measure(recording.signal, recording.beats());
  ASSERT_TRUE(clean.pr && clean.qrs && clean.qt && clean.qtc);
  EXPECT_NEAR(*clean.qtc, *clean.qt / std::sqrt(0.8), 0.002);
  std::vector<double> withTWaves, shifted;
  for (double t : recording.beats()) {
    withTWaves.insert(withTWaves.end(), {t, t + 0.3});
    shifted.push_back(t + 0.03);
  }
  for (const auto& times : {withTWaves, shifted}) {
    const auto got = TRestingIntervals::measure(recording.signal, times);
    ASSERT_TRUE(got.pr && got.qrs && got.qt && got.qtc);
    EXPECT_NEAR(*got.pr, *clean.pr, 0.004);
    EXPECT_NEAR(*got.qrs, *clean.qrs, 0.004);
    EXPECT_NEAR(*got.qt, *clean.qt, 0.004);
    EXPECT_NEAR(*got.qtc, *clean.qtc, 0.004);
  }
}

// A pacing spike before each QRS is left out of it: annotators put the QRS onset after the
// spike, and its slopes would spread over the QRS on the wavelet scales. Also a spike spread
// over two samples each way (a Gaussian of 4 ms), which was counted into the QRS (152 ms
// against 114; now 108, the line bridging the spike and its ringing ending 6 ms before it).
TEST(RestingIntervals, PacingSpikeLeftOutOfTheQrs) {
  Recording clean;
  const auto without = TRestingIntervals::measure(clean.signal, clean.beats());
  ASSERT_TRUE(without.qrs && without.qt);
  for (const auto& [spread, within] : {std::pair{0.0, 0.004}, std::pair{0.004, 0.008}}) {
    Recording paced(rate, 13, 1.5, spread);
    const auto with = TRestingIntervals::measure(paced.signal, paced.beats());
    ASSERT_TRUE(with.qrs && with.qt) << spread;
    EXPECT_NEAR(*with.qrs, *without.qrs, within) << spread;
    EXPECT_NEAR(*with.qt, *without.qt, within) << spread;
  }
}

// Twelve leads and CM5 of a rhythm whose atria and ventricles beat at times of their own:
// a P wave at each of `atria`, a QRS and T at each of `ventricles` (R peaks), and
// `fibrillation` mV of atrial waves at incommensurate frequencies between 4 and 8 Hz or
// `flutter` mV of sawtooth flutter waves. Each
// lead scales the waves as SyntheticEcg does (aVR and V1 inverted).
struct Rhythm {
  double millivolts(int channel, double t) const {
    double value = fibrillation * (std::sin(2 * std::numbers::pi * 5.1 * t + channel) +
                                   0.7 * std::sin(2 * std::numbers::pi * 6.7 * t + 2.0 * channel) +
                                   0.5 * std::sin(2 * std::numbers::pi * 4.3 * t + 0.5 * channel));
    const double phase = flutterRate * t - std::floor(flutterRate * t);  // a sawtooth, down then up
    value += flutter * (phase < 0.75 ? -phase / 0.75 : (phase - 1.0) / 0.25);
    for (double p : atria) {
      const double x = t - p - (channel >= 6 ? chestLater : 0.0);  // from the P's peak
      value += x > 0.0 && x < pHold ? 0.15 : wave(x > 0.0 ? x - pHold : x, 0.15, 0.02);
    }
    for (double r : ventricles) {
      const double x = (t - r) / widen;
      value += wave(x + 0.03, -0.1, 0.008) + wave(x, 1.0, 0.01) + wave(x - 0.03, -0.25, 0.008) +
               wave(t - r - 0.3, 0.3, 0.045);
      const double since = t - r + spikeLead;  // from the spike
      if (spikeDecay == 0.0)
        value += wave(since, spike, 0.002);
      else if (since >= 0.0 && since < 0.1)
        value += spike * std::exp(-since / spikeDecay);
    }
    const double gain = (channel == 3 || channel == 6 ? -1.0 : 1.0) * (1.0 - 0.05 * (channel % 7));
    return gain * value;
  }
  static double wave(double x, double amplitude, double width) {
    return std::abs(x) > 6 * width ? 0.0 : amplitude * std::exp(-0.5 * x * x / (width * width));
  }
  int channelCount() const { return 13; }
  std::vector<double> atria, ventricles;
  double fibrillation = 0.0;
  double widen = 1.0;  // the QRS's waves: wider and apart
  double spike = 0.0;  // mV of a pacing spike `spikeLead` s before each R
  double spikeLead = 0.0;
  double flutter = 0.0;      // mV of flutter waves
  double flutterRate = 5.0;  // Hz
  double chestLater = 0.0;   // s the chest leads' atrial waves come after the limb leads'
  double spikeDecay = 0.0;   // s: the spike a jump decaying so (a pacing artefact) instead
  double pHold = 0.0;        // s the P's top lasts: a longer P wave, as of enlarged atria
};

// Times from `first` every `interval` s, varied by the `jitter`s in turn, to `last`.
std::vector<double> march(double first, double interval, double last,
                          const std::vector<double>& jitter = {0.0}) {
  std::vector<double> times;
  for (double t = first; t < last; t += interval + jitter[times.size() % jitter.size()]) times.push_back(t);
  return times;
}

// The intervals of 20 s of `ecg`, its beats detected at `beats` (s).
template <typename Ecg>
TRestingIntervals::Intervals measureEcg(const Ecg& ecg, const std::vector<double>& beats) {
  TBufferedSignal<short> signal(1024, 1024 * 32, 13, rate);
  signal.setResolution(10);
  signal.setRange(-2.0, 2.0);
  appendSyntheticEcg(signal, ecg, 20L * rate, rate, 256.0);
  std::vector<double> within;
  for (double t : beats)
    if (t < 19.5) within.push_back(t);
  return TRestingIntervals::measure(signal, within);
}

// Without AV conduction there is no PR: P waves marching through the QRS at their own rate
// (third-degree block), fibrillation waves with an irregular or a regular ventricular
// response, flutter waves with variable or fixed conduction, nor where the leads each find a
// wave of their own, apart by more than a P wave lasts. P waves conducted after the same
// delay keep it, also when the rhythm is as irregular as fibrillation's, and P-synchronous
// pacing whose spike comes on the P wave's last slope (sought before the spike, the P lost its
// end and was too short for one).
TEST(RestingIntervals, NoPRWithoutAtrioventricularConduction) {
  struct Case {
    const char* rhythm;
    Rhythm ecg;
    bool conducted;
  };
  const std::vector<double> irregular = {0.0, 0.31, -0.17, 0.12, -0.26, 0.2, -0.05};
  const std::vector<Case> cases = {
      {"sinus", {march(0.32, 0.8, 20.0), march(0.5, 0.8, 20.0)}, true},
      {"sinus arrhythmia",
       {march(0.32, 0.8, 20.0, {0.0, 0.06, 0.1, 0.06, 0.0, -0.06, -0.1, -0.06}),
        march(0.5, 0.8, 20.0, {0.0, 0.06, 0.1, 0.06, 0.0, -0.06, -0.1, -0.06})},
       true},
      {"sinus, irregular RR", {march(0.32, 0.7, 20.0, irregular), march(0.5, 0.7, 20.0, irregular)}, true},
      {"third-degree block", {march(0.2, 0.78, 20.0), march(0.5, 1.3, 20.0)}, false},
      {"fibrillation, irregular", {{}, march(0.5, 0.7, 20.0, irregular), 0.05}, false},
      {"fibrillation, regular", {{}, march(0.5, 0.9, 20.0), 0.05}, false},
      {"flutter, 2:1 and 4:1",
       {{}, march(0.5 + 0.07, 0.4, 20.0, {0.0, 0.4, 0.0, 0.0}), 0.0, 1.0, 0.0, 0.0, 0.15},
       false},
      {"flutter, 2:1", {{}, march(0.5 + 0.07, 0.4, 20.0), 0.0, 1.0, 0.0, 0.0, 0.15}, false},
      {"flutter, 4:1 at 300 a minute", {{}, march(0.5 + 0.07, 0.8, 20.0), 0.0, 1.0, 0.0, 0.0, 0.15}, false},
      {"flutter, 3:1 at 240 a minute",
       {{}, march(0.5 + 0.07, 0.75, 20.0), 0.0, 1.0, 0.0, 0.0, 0.15, 240.0 / 60.0},
       false},
      {"flutter, 4:1 at 250 a minute",
       {{}, march(0.5 + 0.07, 0.96, 20.0), 0.0, 1.0, 0.0, 0.0, 0.15, 250.0 / 60.0},
       false},
      {"flutter, 4:1 at 250 a minute, the wave before the one found under the T",
       {{}, march(0.5, 0.96, 20.0), 0.0, 1.0, 0.0, 0.0, 0.15, 250.0 / 60.0},
       false},
      {"flutter, 3:1 at 320 a minute, the wave found running into the QRS",
       {{}, march(0.5 + 0.16, 0.5625, 20.0), 0.0, 1.0, 0.0, 0.0, 0.15, 320.0 / 60.0},
       false},
      {"flutter, 4:1 at 280 a minute, the leads finding different pieces of the wave",
       {{}, march(0.5 + 0.8 * 60.0 / 280.0, 4 * 60.0 / 280.0, 20.0), 0.0, 1.0, 0.0, 0.0, 0.15, 280.0 / 60.0},
       false},
      {"fibrillation, ventricular pacing", {{}, march(0.5, 0.9, 20.0), 0.05, 2.0, 1.0, 0.1113}, false},
      {"ventricular pacing, dissociated P",
       {march(0.2, 0.78, 20.0), march(0.5, 1.0, 20.0), 0.0, 2.0, 1.0, 0.1113},
       false},
      {"limb and chest leads each a wave of its own",
       {.atria = march(0.16, 1.2, 20.0), .ventricles = march(0.5, 1.2, 20.0), .chestLater = 0.2},
       false},
      {"P-synchronous pacing", {march(0.25, 0.8, 20.0), march(0.5, 0.8, 20.0), 0.0, 2.0, 1.0, 0.1113}, true},
      {"P-synchronous pacing, the spike on the P's last slope",
       {march(0.34, 0.8, 20.0), march(0.5, 0.8, 20.0), 0.0, 2.0, 1.0, 0.1113},
       true},
  };
  for (const Case& c : cases) {
    const auto got = measureEcg(c.ecg, c.ecg.ventricles);
    ASSERT_TRUE(got.qrs) << c.rhythm;
    EXPECT_EQ(got.pr.has_value(), c.conducted) << c.rhythm << ": PR " << got.pr.value_or(0.0);
  }
}

// A P wave longer than most (160 and 170 ms: the flat top of enlarged atria) keeps the PR of
// one that starts as early. Its two slopes lie more than 0.1 s apart, and with its steepest
// alone it was too short for a P wave (PR "---").
TEST(RestingIntervals, LongPWaveKeepsItsPR) {
  const auto pr = [](double hold) {
    const Rhythm ecg{.atria = march(0.26, 0.9, 20.0), .ventricles = march(0.5, 0.9, 20.0), .pHold = hold};
    return measureEcg(ecg, ecg.ventricles).pr;
  };
  const auto usual = pr(0.0);
  ASSERT_TRUE(usual);
  for (double hold : {0.06, 0.07}) {
    const auto got = pr(hold);
    ASSERT_TRUE(got) << hold;
    EXPECT_NEAR(*got, *usual, 0.004) << hold;
  }
}

// A paced complex whose artefact, a jump of 1 mV decaying in 8 ms, is not found as a spike
// at these phases and passes for the QRS's largest slope: the T's window, taken from it,
// ended before the T did, and each lead's T end lay within 50 ms of its QRS end (QT 232-236
// where the complex prints 476). No QT rather than that one.
TEST(RestingIntervals, NoQTEndingAtTheQrs) {
  for (double lead : {0.105, 0.107, 0.11, 0.112}) {
    const Rhythm paced{.atria = {},
                       .ventricles = march(0.5, 0.9, 20.0),
                       .widen = 2.0,
                       .spike = 1.0,
                       .spikeLead = lead,
                       .spikeDecay = 0.008};
    const auto got = measureEcg(paced, paced.ventricles);
    ASSERT_TRUE(got.qrs) << lead;
    EXPECT_FALSE(got.qt) << lead << ": QT " << got.qt.value_or(0.0);
  }
}

// A bundle-branch block's QRS, each lead a sum of raised-cosine waves (mV, start and end in
// s after the QRS onset), so that every wave starts and ends at a known time: the QRS lasts
// from the first wave's start to the last one's end in every lead. The T wave is discordant.
struct Wave {
  double mv, from, to;
};
struct BlockEcg {
  double millivolts(int channel, double t) const {
    const double since = t - 0.5 - 0.9 * std::floor((t - 0.5 + 0.45) / 0.9);  // from the nearest QRS onset
    double value = hump(since, {0.12, -0.17, -0.07});                         // P wave
    for (const Wave& w : leads[channel]) value += hump(since, w);
    return value;
  }
  static double hump(double t, const Wave& w) {
    if (t <= w.from || t >= w.to) return 0.0;
    return w.mv * 0.5 * (1.0 - std::cos(2 * std::numbers::pi * (t - w.from) / (w.to - w.from)));
  }
  // A raised-cosine step from 0 to 1 over from..to.
  static double step(double t, double from, double to) {
    return t <= from ? 0.0
           : t >= to ? 1.0
                     : 0.5 * (1.0 - std::cos(std::numbers::pi * (t - from) / (to - from)));
  }
  int channelCount() const { return 13; }
  std::vector<std::vector<Wave>> leads;  // I II III aVR aVL aVF V1..V6 CM5
};

// Complete right and left bundle-branch blocks of 140 ms print their QRS within 15 ms, and
// their PR: a right block whose slurred terminal S and slow R' are small beside its sharp
// start (which alone lasted 76 ms), and a left block's notched R and wide QS.
TEST(RestingIntervals, BundleBranchBlocksPrintTheirWholeQrs) {
  const std::vector<Wave> lateral = {
      {-0.1, 0.0, 0.02}, {1.0, 0.01, 0.06}, {-0.12, 0.05, 0.14}, {-0.25, 0.2, 0.4}};
  const std::vector<Wave> rsr = {
      {0.3, 0.0, 0.035}, {-0.8, 0.03, 0.075}, {0.35, 0.065, 0.14}, {-0.3, 0.2, 0.4}};
  const std::vector<Wave> notched = {{0.8, 0.0, 0.09}, {0.9, 0.05, 0.14}, {-0.4, 0.2, 0.4}};
  const std::vector<Wave> qs = {{0.1, 0.0, 0.02}, {-1.2, 0.015, 0.14}, {0.4, 0.2, 0.4}};
  const auto scaled = [](const std::vector<Wave>& waves, double gain) {
    std::vector<Wave> out = waves;
    for (Wave& w : out) w.mv *= gain;
    return out;
  };
  const std::vector<std::pair<const char*, BlockEcg>> blocks = {
      {"right bundle-branch block",
       {{lateral, scaled(lateral, 0.7), scaled(rsr, 0.3), scaled(lateral, -0.8), lateral,
         scaled(lateral, 0.5), rsr, scaled(rsr, 1.2), scaled(lateral, 0.6), scaled(lateral, 0.9), lateral,
         lateral, lateral}}},
      {"left bundle-branch block",
       {{notched, scaled(notched, 0.5), scaled(notched, 0.3), scaled(notched, -0.7), notched,
         scaled(notched, 0.4), qs, scaled(qs, 1.3), scaled(qs, 1.1), scaled(notched, 0.7), notched, notched,
         notched}}},
  };
  for (const auto& [name, ecg] : blocks) {
    const auto got = measureEcg(ecg, march(0.53, 0.9, 19.5));
    ASSERT_TRUE(got.qrs && got.pr) << name;
    EXPECT_NEAR(*got.qrs, 0.14, 0.015) << name;
    EXPECT_NEAR(*got.pr, 0.17, 0.015) << name;
  }
}

// A beat of `waves` (s from its QRS onset) every `period` s from 0.5 s, and when given a
// premature beat of `premature` `coupling` s after each, every lead alike but scaled as
// SyntheticEcg scales them (aVR and V1 inverted).
struct Beats {
  double millivolts(int channel, double t) const {
    const double gain = (channel == 3 || channel == 6 ? -1.0 : 1.0) * (1.0 - 0.05 * (channel % 7));
    const double since = t - 0.5 - period * std::floor((t - 0.5 + 0.3) / period);  // from the QRS onset
    double value = 0.0;
    for (const Wave& w : waves) value += BlockEcg::hump(since, w);
    for (const Wave& w : premature) value += BlockEcg::hump(since - coupling, w);
    return gain * value;
  }
  int channelCount() const { return 13; }
  std::vector<Wave> waves, premature;
  double period;
  double coupling = 0.6;  // s
};

// Ventricular bigeminy: a premature wide beat after every sinus beat, as many of one kind as
// of the other. The intervals are the sinus beats' (those of the same rhythm without the
// premature beats), not those of a blend of both; and their T ends before the premature QRS,
// also when it comes sooner than the long RR before the sinus beats lets a T last (coupled
// 0.46 s after them, the sinus T ended in the premature QRS: QT 504 against 400 ms).
TEST(RestingIntervals, BigeminyMeasuresTheSinusBeats) {
  const std::vector<Wave> sinus = {
      {0.12, -0.17, -0.07}, {-0.1, 0.0, 0.02}, {1.0, 0.01, 0.06}, {-0.25, 0.05, 0.09}, {0.3, 0.2, 0.4}};
  const std::vector<Wave> premature = {{-0.9, 0.0, 0.08}, {0.7, 0.07, 0.16}, {-0.4, 0.24, 0.44}};
  const auto alone = measureEcg(Beats{sinus, {}, 1.6}, march(0.53, 1.6, 20.0));
  ASSERT_TRUE(alone.pr && alone.qrs && alone.qt);
  for (double coupling : {0.6, 0.46}) {
    const auto with = measureEcg(Beats{sinus, premature, 1.6, coupling},
                                 march(0.53, coupling, 20.0, {1.6 - 2 * coupling, 0.0}));
    ASSERT_TRUE(with.pr && with.qrs && with.qt) << coupling;
    EXPECT_NEAR(*with.pr, *alone.pr, 0.008) << coupling;
    EXPECT_NEAR(*with.qrs, *alone.qrs, 0.008) << coupling;
    EXPECT_NEAR(*with.qt, *alone.qt, 0.008) << coupling;
  }
}

// A wide QRS at 86 a minute keeps its small first and last waves: the complex, its T and the
// next beat's QRS fill half the median beat, and a noise level taken from its median slope
// hid them (176 ms against 208 at 67 a minute).
TEST(RestingIntervals, AWideQrsAtAFastRateKeepsItsSmallWaves) {
  const std::vector<Wave> wide = {
      {0.12, -0.17, -0.07}, {-0.1, 0.0, 0.05}, {1.0, 0.03, 0.15}, {-0.25, 0.13, 0.2}, {-0.3, 0.22, 0.38}};
  for (double period : {0.7, 0.9}) {
    const auto got = measureEcg(Beats{wide, {}, period}, march(0.53, period, 20.0));
    ASSERT_TRUE(got.qrs) << period;
    EXPECT_NEAR(*got.qrs, 0.2, 0.015) << period;
  }
}

// A large P wave 50 ms before a complex with a broad R: the P's slopes lie as near the Q
// wave's as a broad complex's own waves lie to each other, and the QRS began at the P (160
// ms against 124 without the P, and no PR); the baseline between them is the PR segment.
TEST(RestingIntervals, APWaveBeforeABroadRIsNoPartOfTheQrs) {
  const std::vector<Wave> waves = {
      {0.25, -0.11, -0.05}, {-0.1, 0.0, 0.02}, {1.0, 0.01, 0.08}, {-0.3, 0.07, 0.11}, {0.3, 0.25, 0.45}};
  const auto withP = measureEcg(Beats{waves, {}, 0.9}, march(0.54, 0.9, 20.0));
  const auto without = measureEcg(Beats{{waves.begin() + 1, waves.end()}, {}, 0.9}, march(0.54, 0.9, 20.0));
  ASSERT_TRUE(withP.pr && withP.qrs && without.qrs);
  EXPECT_NEAR(*withP.qrs, *without.qrs, 0.004);
  EXPECT_NEAR(*withP.pr, 0.11, 0.015);
}

// A broad R that rests flat 50 ms at its top between a slow rise and a steeper fall (as in a
// left bundle-branch block's lateral leads): 110 ms. A rest far from the baseline is no PR
// segment; taken for one, it ended the search back from the fall and the QRS printed 32 ms.
TEST(RestingIntervals, ARestAtTheTopOfTheRIsNoPRSegment) {
  struct PlateauEcg {
    double millivolts(int channel, double t) const {
      const double gain = (channel == 3 || channel == 6 ? -1.0 : 1.0) * (1.0 - 0.05 * (channel % 7));
      const double since = t - 0.5 - 0.9 * std::floor((t - 0.5 + 0.3) / 0.9);  // from the QRS onset
      const double r = BlockEcg::step(since, 0.0, 0.04) - BlockEcg::step(since, 0.09, 0.11);
      return gain *
             (BlockEcg::hump(since, {0.12, -0.17, -0.07}) + r + BlockEcg::hump(since, {-0.3, 0.25, 0.45}));
    }
    int channelCount() const { return 13; }
  };
  const auto got = measureEcg(PlateauEcg{}, march(0.59, 0.9, 20.0));
  ASSERT_TRUE(got.qrs);
  EXPECT_NEAR(*got.qrs, 0.11, 0.015);
}

// Narrow complexes of a tall sharp R, in every lead: the R's top, the turn of an S after the
// steep fall into it, or the foot of a small Q before the steep rise out of it looks like a
// pacing spike's jump in and back out, and taken for one it cut the QRS to 12-44 ms.
TEST(RestingIntervals, ASharpQrsIsNoPacingSpike) {
  struct Case {
    std::vector<Wave> qrs;  // from 0 s
    double duration;        // s
  };
  const std::vector<Case> cases = {
      {{{2.0, 0.0, 0.028}, {-0.8, 0.022, 0.042}}, 0.042},
      {{{2.0, 0.0, 0.028}, {-0.8, 0.022, 0.054}}, 0.054},
      {{{2.0, 0.002, 0.034}, {-0.8, 0.028, 0.052}}, 0.05},
      {{{-0.1, 0.0, 0.016}, {2.0, 0.0096, 0.0496}, {-0.3, 0.0416, 0.0696}}, 0.0696},
  };
  for (const Case& c : cases) {
    std::vector<Wave> waves = {{0.12, -0.17, -0.07}, {0.3, 0.25, 0.45}};
    waves.insert(waves.begin() + 1, c.qrs.begin(), c.qrs.end());
    const auto got = measureEcg(Beats{waves, {}, 0.9}, march(0.54, 0.9, 20.0));
    ASSERT_TRUE(got.qrs) << c.duration;
    EXPECT_GT(*got.qrs, c.duration - 0.01) << c.duration;
    EXPECT_LT(*got.qrs, c.duration + 0.02) << c.duration;
  }
}

// A fragmented QRS of 100 ms: a notch of one sample in the flat top of the limb leads' R
// while the chest leads' R rises through it. The notch jumps in and back out in six leads as
// a pacing spike does, and taken for one it moved the QRS onset after it (QRS 28 ms).
TEST(RestingIntervals, ANotchOfTheQrsIsNoPacingSpike) {
  struct FragmentedEcg {
    double millivolts(int channel, double t) const {
      const double since = t - 0.5 - 0.9 * std::floor((t - 0.5 + 0.3) / 0.9);  // from the QRS onset
      const double qrs =
          channel < 6 ? BlockEcg::step(since, 0.0, 0.03) - BlockEcg::step(since, 0.07, 0.1) -
                            BlockEcg::hump(since, {0.15, 0.046, 0.054})
                      : BlockEcg::hump(since, {-0.2, 0.0, 0.03}) + BlockEcg::hump(since, {1.5, 0.03, 0.1});
      const double gain = channel == 3 ? -1.0 : 1.0;
      return gain *
             (BlockEcg::hump(since, {0.12, -0.17, -0.07}) + qrs + BlockEcg::hump(since, {0.3, 0.25, 0.45}));
    }
    int channelCount() const { return 13; }
  };
  const auto got = measureEcg(FragmentedEcg{}, march(0.55, 0.9, 20.0));
  ASSERT_TRUE(got.qrs && got.pr);
  EXPECT_NEAR(*got.qrs, 0.1, 0.015);
  EXPECT_NEAR(*got.pr, 0.17, 0.015);
}

// The delineation's scales are those of 250 Hz, and it needs the twelve standard leads.
TEST(RestingIntervals, OtherRatesFewerLeadsOrNoBeatsGiveNone) {
  for (const auto& [signalRate, leads] : {std::pair{500, 13}, std::pair{rate, 2}}) {
    Recording recording(signalRate, leads);
    const auto got = TRestingIntervals::measure(recording.signal, recording.beats());
    EXPECT_FALSE(got.pr || got.qrs || got.qt || got.qtc) << signalRate << " Hz, " << leads << " leads";
  }
  Recording recording;
  EXPECT_FALSE(TRestingIntervals::measure(recording.signal, {}).qrs);
}

}  // namespace
