// Noise as steep as a QRS between the beats, in the lead that shows the beats best.
#include "SteepNoise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "SyntheticEcg.h"
#include "TBufferedSignal.h"

namespace {

constexpr int rate = 250;

// Two leads beating every second from 0.5 s, with spikes as narrow as a QRS added to some leads.
struct SpikedEcg {
  struct Spike {
    double time;
    std::vector<int> leads;
  };
  SyntheticEcg ecg{2, SyntheticEcg::Options{1.0, 0.5}};
  std::vector<Spike> spikes;
  bool flatLead1 = false;      // lead 1 disconnected
  std::vector<int> trembling;  // leads with 0.3 mV of 25-Hz tremor throughout

  double millivolts(int c, double t) const {
    if (c == 1 && flatLead1) return 0.0;
    double v = ecg.millivolts(c, t);
    for (const Spike& s : spikes)
      for (int lead : s.leads)
        if (lead == c) v += 1.5 * std::max(0.0, 1.0 - std::fabs(t - s.time) / 0.012);
    for (int lead : trembling)
      if (lead == c) v += 0.3 * std::sin(2 * std::numbers::pi * 25 * t);
    return v;
  }
  int channelCount() const { return 2; }
};

// What SteepNoise finds at each of the ECG's beats over 10 s; the beat at `gapBefore` comes after noise.
std::vector<SteepNoise::Between> judged(const SpikedEcg& ecg, double gapBefore = 0.0) {
  TBufferedSignal<short> signal(1024, 1024 * 64, 2, rate);
  signal.setResolution(10);
  signal.setRange(-2.0, 2.0);
  appendSyntheticEcg(signal, ecg, 10 * rate, rate, 256.0);
  SteepNoise noise;
  std::vector<SteepNoise::Between> found;
  for (double t = 0.5; t < 10; t += 1.0) found.push_back(noise.addBeat(signal, t, t == gapBefore));
  return found;
}

TEST(SteepNoise, PlacesBetweenTheBeatsInTheLeadShowingThemBest) {
  struct Case {
    const char* what;
    std::vector<SpikedEcg::Spike> spikes;
    double gapBefore;  // the beat at this time comes after noise; 0: none does
    std::vector<double> places;
    bool flatLead1 = false;
  };
  const Case cases[] = {
      {"no noise", {}, 0.0, {}},
      {"a spike in both leads", {{6.1, {0, 1}}}, 0.0, {6.1}},
      {"spikes in both leads 0.1 s apart: one place", {{6.0, {0, 1}}, {6.1, {0, 1}}}, 0.0, {6.0}},
      {"a spike in one lead: the other shows the beats", {{6.1, {0}}}, 0.0, {}},
      {"a spike in one lead, the other flat", {{6.1, {0}}}, 0.0, {6.1}, true},
      {"spikes in one lead, then in the other", {{4.1, {0}}, {6.1, {1}}}, 0.0, {}},
      {"a spike 0.1 s before a beat: its own QRS", {{6.4, {0, 1}}}, 0.0, {}},
      {"a spike before the third beat: no QRS known yet", {{2.1, {0, 1}}}, 0.0, {}},
      {"a spike before a beat after noise", {{6.1, {0, 1}}}, 6.5, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpikedEcg ecg;
    ecg.spikes = c.spikes;
    ecg.flatLead1 = c.flatLead1;
    std::vector<double> places;
    for (const SteepNoise::Between& between : judged(ecg, c.gapBefore))
      places.insert(places.end(), between.places.begin(), between.places.end());
    ASSERT_EQ(places.size(), c.places.size());
    for (std::size_t i = 0; i < places.size(); ++i) EXPECT_NEAR(places[i], c.places[i], 0.02);
  }
}

// Quiet where one lead's slopes stay low nine tenths of the time between the beats: a spike
// is not noise enough, a tremor through every lead is.
TEST(SteepNoise, QuietWhereALeadShowsTheBeatsPlainly) {
  struct Case {
    const char* what;
    std::vector<SpikedEcg::Spike> spikes;
    std::vector<int> trembling;
    bool quiet;
  };
  const Case cases[] = {
      {"no noise", {}, {}, true},
      {"a spike in both leads", {{8.1, {0, 1}}}, {}, true},
      {"a tremor in one lead", {}, {0}, true},
      {"a tremor in both leads", {}, {0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SpikedEcg ecg;
    ecg.spikes = c.spikes;
    ecg.trembling = c.trembling;
    EXPECT_EQ(judged(ecg).back().quiet, c.quiet);
  }
}

}  // namespace
