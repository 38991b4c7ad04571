// Mains hum taken out of the leads: the grid's sine, wherever its frequency lies near the
// nominal one, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "MainsHum.h"

namespace {

constexpr double rate = 250.0;
constexpr int length = 10 * 250;

// Two leads of slow waves (a P- and T-like hump every 0.8 s) with a sharp spike at each
// "QRS", which the fit is told to leave out, another (an atrial pacing spike) before it, which
// it is not, and hum of `amplitude` at `hz` in every lead.
std::vector<std::vector<double>> leads(double hz, double amplitude) {
  std::vector<std::vector<double>> out(2, std::vector<double>(length));
  for (int lead = 0; lead < 2; ++lead)
    for (int k = 0; k < length; ++k) {
      const double t = k / rate, since = std::fmod(t, 0.8);
      out[lead][k] = 40.0 * std::exp(-std::pow((since - 0.15) / 0.03, 2)) +
                     60.0 * std::exp(-std::pow((since - 0.55) / 0.06, 2)) + (since < 0.004 ? 500.0 : 0.0) +
                     (std::abs(since - 0.6) < 0.002 ? 300.0 : 0.0) +
                     amplitude * std::sin(2.0 * std::numbers::pi * hz * t + lead);
    }
  return out;
}

// The samples more than 0.1 s from each "QRS" spike.
std::vector<bool> outsideTheSpikes() {
  std::vector<bool> fitted(length);
  for (int k = 0; k < length; ++k) {
    const double since = std::fmod(k / rate, 0.8);
    fitted[k] = since > 0.1 && since < 0.7;
  }
  return fitted;
}

double largestDifference(const std::vector<std::vector<double>>& a,
                         const std::vector<std::vector<double>>& b) {
  double most = 0.0;
  for (std::size_t lead = 0; lead < a.size(); ++lead)
    for (std::size_t k = 0; k < a[lead].size(); ++k) most = std::max(most, std::abs(a[lead][k] - b[lead][k]));
  return most;
}

// Hum near the nominal frequency comes out to a small part of a step, the waves and the
// spikes (every 0.8 s: their 40th harmonic lies at 50 Hz) left as they were; hum under the
// smallest amplitude taken out stays, and leads without hum are left alone.
TEST(MainsHum, TakesOutTheGridsSineAndNothingElse) {
  struct Case {
    double mains, hz, amplitude;
    bool stays;
  };
  for (const Case& c :
       {Case{50.0, 50.0, 20.0, false}, Case{50.0, 50.37, 20.0, false}, Case{60.0, 59.62, 5.0, false},
        Case{50.0, 50.0, 0.5, true}, Case{50.0, 50.0, 0.0, true}}) {
    auto humming = leads(c.hz, c.amplitude);
    takeOutMainsHum(humming, rate, c.mains, outsideTheSpikes(), 1.0);
    EXPECT_LE(largestDifference(humming, leads(c.hz, c.stays ? c.amplitude : 0.0)), c.stays ? 0.0 : 0.1)
        << c.hz << " Hz, " << c.amplitude;
  }
}

// Less than a second to fit on: nothing is taken out.
TEST(MainsHum, TooFewSamplesToFitLeaveTheLeads) {
  auto humming = leads(50.0, 20.0);
  std::vector<bool> fitted(length, false);
  std::fill(fitted.begin(), fitted.begin() + 200, true);
  takeOutMainsHum(humming, rate, 50.0, fitted, 1.0);
  EXPECT_EQ(largestDifference(humming, leads(50.0, 20.0)), 0.0);
}

}  // namespace
