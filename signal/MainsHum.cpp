#include "MainsHum.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace {

constexpr double drift = 0.5;  // Hz either side of the nominal frequency
constexpr double step = 0.01;  // Hz, then a tenth of it about the best

// A sine's cosine and sine parts, and the energy of the samples it explains.
struct Sine {
  double c = 0.0, s = 0.0, energy = 0.0;
};

std::complex<double> turn(double hz, double rate) {
  return std::polar(1.0, 2.0 * std::numbers::pi * hz / rate);
}

// The least-squares sine at `hz` over the `count` samples of `lead` that `fitted` marks, less
// their `mean`.
Sine fit(const std::vector<double>& lead, double mean, const std::vector<bool>& fitted, double count,
         double rate, double hz) {
  const std::complex<double> by = turn(hz, rate);
  std::complex<double> phase = 1.0, onto = 0.0, twice = 0.0;
  for (std::size_t k = 0; k < lead.size(); ++k, phase *= by)
    if (fitted[k]) {
      onto += (lead[k] - mean) * phase;
      twice += phase * phase;
    }
  const double cc = (count + twice.real()) / 2, ss = (count - twice.real()) / 2, cs = twice.imag() / 2;
  const double xc = onto.real(), xs = onto.imag(), det = cc * ss - cs * cs;
  Sine sine{(xc * ss - xs * cs) / det, (xs * cc - xc * cs) / det};
  sine.energy = sine.c * xc + sine.s * xs;
  return sine;
}

}  // namespace

void takeOutMainsHum(std::vector<std::vector<double>>& leads, double rate, double mains,
                     const std::vector<bool>& fitted, double least) {
  const double count = static_cast<double>(std::count(fitted.begin(), fitted.end(), true));
  if (count < rate) return;
  std::vector<double> means;
  for (const auto& lead : leads) {
    double sum = 0.0;
    for (std::size_t k = 0; k < lead.size(); ++k)
      if (fitted[k]) sum += lead[k];
    means.push_back(sum / count);
  }
  const auto explained = [&](double hz) {
    double sum = 0.0;
    for (std::size_t i = 0; i < leads.size(); ++i)
      sum += fit(leads[i], means[i], fitted, count, rate, hz).energy;
    return sum;
  };
  double hz = mains, most = explained(mains);
  for (const auto& [by, reach] : {std::pair{step, drift}, std::pair{step / 10.0, step}}) {
    const double centre = hz;
    for (double f = centre - reach; f <= centre + reach + by / 2; f += by)
      if (const double e = explained(f); e > most) {
        hz = f;
        most = e;
      }
  }
  for (std::size_t i = 0; i < leads.size(); ++i) {
    const Sine sine = fit(leads[i], means[i], fitted, count, rate, hz);
    if (std::hypot(sine.c, sine.s) < least) continue;
    const std::complex<double> by = turn(hz, rate);
    std::complex<double> phase = 1.0;
    for (std::size_t k = 0; k < leads[i].size(); ++k, phase *= by)
      leads[i][k] -= sine.c * phase.real() + sine.s * phase.imag();
  }
}
