#include "MainsHum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "Median.h"

namespace {

constexpr double drift = 0.5;  // Hz either side of the nominal frequency
constexpr double step = 0.01;  // Hz, then a tenth of it about the best
// A pacing spike: a step `sharp` times the lead's median step or more (a sine's steps reach
// 1.4 times their median, noise's a few times), left out with `ring` samples either side (the
// acquisition filters' ringing).
constexpr double sharp = 8.0;
constexpr int ring = 4;

std::complex<double> turn(double hz, double rate) {
  return std::polar(1.0, 2.0 * std::numbers::pi * hz / rate);
}

// A sine fitted to a series: its complex amplitude h of Re(h e^(i w k)) at sample k, and the
// energy of the series it explains.
struct Sine {
  std::complex<double> h;
  double energy = 0.0;
};

// The least-squares sine at `hz` over the `count` values of each of `series` that `fitted`
// marks, less their `means`: the sines' phases and the basis they span are taken once for
// every series.
std::vector<Sine> fit(const std::vector<std::vector<double>>& series, const std::vector<double>& means,
                      const std::vector<bool>& fitted, double count, double rate, double hz) {
  const std::complex<double> by = turn(hz, rate);
  std::complex<double> phase = 1.0, twice = 0.0;
  std::vector<std::complex<double>> onto(series.size());
  for (std::size_t k = 0; k < fitted.size(); ++k, phase *= by)
    if (fitted[k]) {
      for (std::size_t i = 0; i < series.size(); ++i) onto[i] += (series[i][k] - means[i]) * phase;
      twice += phase * phase;
    }
  const double cc = (count + twice.real()) / 2, ss = (count - twice.real()) / 2, cs = twice.imag() / 2;
  const double det = cc * ss - cs * cs;
  std::vector<Sine> sines;
  for (const std::complex<double>& o : onto) {
    const double xc = o.real(), xs = o.imag();
    const double c = (xc * ss - xs * cs) / det, s = (xs * cc - xc * cs) / det;
    sines.push_back({{c, -s}, c * xc + s * xs});
  }
  return sines;
}

}  // namespace

void takeOutMainsHum(std::vector<std::vector<double>>& leads, double rate, double mains,
                     const std::vector<bool>& outsideQrs, double least) {
  // The fit is made on each lead's steps from sample to sample: the hum's steps are a sine of
  // the same frequency, while the waves' are small, so that where a gap cuts a wave (a spike
  // left out within a T wave) little of the wave goes into the fit.
  std::vector<std::vector<double>> steps;
  std::vector<bool> fitted(outsideQrs.size(), false);
  for (std::size_t k = 1; k < fitted.size(); ++k) fitted[k] = outsideQrs[k] && outsideQrs[k - 1];
  for (const auto& lead : leads) {
    auto& d = steps.emplace_back(lead.size(), 0.0);
    std::vector<double> sizes;
    for (std::size_t k = 1; k < lead.size(); ++k) {
      d[k] = lead[k] - lead[k - 1];
      if (fitted[k]) sizes.push_back(std::abs(d[k]));
    }
    if (sizes.empty()) return;
    const double typical = median(sizes);
    const int n = static_cast<int>(lead.size());
    for (int k = 1; k < n; ++k)
      if (outsideQrs[k] && std::abs(d[k]) > sharp * typical)
        for (int j = std::max(k - ring, 0); j <= std::min(k + 1 + ring, n - 1); ++j) fitted[j] = false;
  }
  const double count = static_cast<double>(std::count(fitted.begin(), fitted.end(), true));
  if (count < rate) return;
  std::vector<double> means;
  for (const auto& d : steps) {
    double sum = 0.0;
    for (std::size_t k = 0; k < d.size(); ++k)
      if (fitted[k]) sum += d[k];
    means.push_back(sum / count);
  }
  const auto explained = [&](double hz) {
    double sum = 0.0;
    for (const Sine& sine : fit(steps, means, fitted, count, rate, hz)) sum += sine.energy;
    return sum;
  };
  double hz = mains, most = explained(mains);
  for (const auto& [by, reach] : {std::pair{step, drift}, std::pair{step / 10, step}}) {
    const double centre = hz;
    for (double f = centre - reach; f <= centre + reach + by / 2; f += by)
      if (const double e = explained(f); e > most) {
        hz = f;
        most = e;
      }
  }
  // A sine h's steps are h (1 - e^(-i w)).
  const std::complex<double> by = turn(hz, rate), stepGain = 1.0 - std::conj(by);
  const std::vector<Sine> sines = fit(steps, means, fitted, count, rate, hz);
  for (std::size_t i = 0; i < leads.size(); ++i) {
    const std::complex<double> hum = sines[i].h / stepGain;
    if (std::abs(hum) < least) continue;
    std::complex<double> phase = 1.0;
    for (std::size_t k = 0; k < leads[i].size(); ++k, phase *= by) leads[i][k] -= (hum * phase).real();
  }
}
