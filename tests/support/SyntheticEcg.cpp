#include "SyntheticEcg.h"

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

}  // namespace

SyntheticEcg::SyntheticEcg(int channels, const Options& options) : options(options) {
  for (int c = 0; c < channels; ++c) {
    double gain = 1.0 - 0.05 * (c % 7);
    if (channels == 13 && (c == 3 || c == 6)) gain = -gain;
    gains.push_back(gain);
  }
}

double SyntheticEcg::beatTime(long k) const {
  return options.firstBeat + k * options.rr + options.rrVariation * std::sin(2.0 * std::numbers::pi * k / 17.0);
}

double SyntheticEcg::millivolts(int channel, double t) const {
  const long nearest = std::lround((t - options.firstBeat) / options.rr);
  double value = 0.0;
  for (long k = nearest - 1; k <= nearest + 1; ++k) {
    if (k < 0) continue;
    const double r = beatTime(k);
    for (const Wave& wave : waves) {
      const double x = (t - r - wave.offset) / wave.width;
      value += wave.amplitude * std::exp(-0.5 * x * x);
    }
  }
  value *= options.amplitude * gains[channel];
  value += options.wander * std::sin(2.0 * std::numbers::pi * 0.15 * t + channel);
  value += options.hum * std::sin(2.0 * std::numbers::pi * 50.0 * t);
  return value;
}
