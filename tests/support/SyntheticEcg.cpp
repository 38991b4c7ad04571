/*
 * Computes the signal at any time directly, with no state carried between calls. millivolts sums
 * the Gaussian waves of the beats near t, scales them by the lead's gain and adds wander and hum.
 * Beats come from the explicit list when it has entries, otherwise from the regular rhythm of
 * beatTime.
 */
#include "SyntheticEcg.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

struct Wave {
  double offset;     // s from the R peak
  double amplitude;  // relative to the R wave
  double width;      // s, standard deviation
};

constexpr Wave waves[] = {
    {-0.18, 0.12, 0.025}, {-0.03, -0.10, 0.008}, {0.0, 1.0, 0.010}, {0.03, -0.25, 0.008}, {0.28, 0.30, 0.045},
};

double beatAt(double t, double r) {
  double value = 0.0;
  for (const Wave& wave : waves) {
    const double x = (t - r - wave.offset) / wave.width;
    value += wave.amplitude * std::exp(-0.5 * x * x);
  }
  return value;
}

}  // namespace

SyntheticEcg::SyntheticEcg(int channels, std::vector<Beat> beats) : SyntheticEcg(channels, Options{}) {
  this->beats = std::move(beats);
}

SyntheticEcg::SyntheticEcg(int channels, const Options& options) : options(options) {
  for (int c = 0; c < channels; ++c) {
    // Gains run from 1.0 down to 0.70 over seven leads, then repeat; lead 3 of 13 gets -0.85.
    double gain = 1.0 - 0.05 * (c % 7);
    if (channels == 13 && (c == 3 || c == 6)) gain = -gain;
    gains.push_back(gain);
  }
}

double SyntheticEcg::beatTime(long k) const {
  // The modulation repeats every 17 beats.
  return options.firstBeat + k * options.rr +
         options.rrVariation * std::sin(2.0 * std::numbers::pi * k / 17.0);
}

// The waves of the beats near t, before the lead's gain.
double SyntheticEcg::beatsAround(double t) const {
  double value = 0.0;
  if (!beats.empty()) {
    // The binary search needs beats sorted by time. One second either side is ample, as the
    // farthest wave is centred 0.28 s from its R peak.
    auto first = std::lower_bound(beats.begin(), beats.end(), t - 1.0,
                                  [](const Beat& b, double x) { return b.time < x; });
    for (auto b = first; b != beats.end() && b->time < t + 1.0; ++b) value += b->scale * beatAt(t, b->time);
    return value;
  }
  // With the defaults, t = 2.0 gives 1.875, rounded to 2, so beats 1 to 3 are summed. No beat
  // exists before 0.
  const long nearest = std::lround((t - options.firstBeat) / options.rr);
  for (long k = std::max(0L, nearest - 1); k <= nearest + 1; ++k) value += beatAt(t, beatTime(k));
  return value;
}

double SyntheticEcg::millivolts(int channel, double t) const {
  double value = beatsAround(t) * options.amplitude * gains[channel];
  // The channel number is a phase in radians, so leads wander out of step.
  value += options.wander * std::sin(2.0 * std::numbers::pi * 0.15 * t + channel);
  value += options.hum * std::sin(2.0 * std::numbers::pi * 50.0 * t);
  return value;
}
