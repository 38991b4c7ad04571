#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <iterator>
#include <numbers>
#include <vector>

#include "ScriptedDetection.h"
#include "TOnlineQRSDetector.h"
#include "Vector.h"

namespace {

TEST(RRAverager, MeansThePositiveEntriesBeforeTheNewValue) {
  struct Step {
    double value;
    double mean;
    int positive;
  };
  const Step steps[] = {
      {0.8, 0.0, 1}, {0.8, 0.8, 2}, {0.0, 0.8, 2},  {1.1, 0.8, 3}, {-0.5, 0.9, 3},
      {0.5, 0.9, 4}, {0.5, 0.8, 5}, {0.5, 0.74, 6}, {0.9, 0.7, 6},  // the ninth value replaces the first
  };
  TOnlineQRSDetector::TAverager averager;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.value);
    EXPECT_NEAR(averager.add(s.value), s.mean, 1e-12);
    EXPECT_NEAR(averager.lastMean(), s.mean, 1e-12);
    EXPECT_EQ(averager.positiveCount(), s.positive);
  }
  averager.reset();
  EXPECT_EQ(averager.positiveCount(), 0);
  EXPECT_EQ(averager.add(1.0), 0.0);
}

Vector second(const std::function<double(int)>& sample) {
  Vector v(250);
  for (int i = 0; i < 250; ++i) v[i] = sample(i);
  return v;
}

double wave(int i, double amplitude) {
  return amplitude * std::sin(2.0 * std::numbers::pi * i / 250.0);
}

TEST(LeadChecks, NoisyLeadsRunAtTheirExtremes) {
  struct Case {
    const char* name;
    std::function<double(int)> sample;
    bool noisy;
  };
  const Case cases[] = {
      {"inside the middle half", [](int i) { return wave(i, 250); }, false},
      {"smooth and large", [](int i) { return wave(i, 500); }, false},
      {"clipped for 0.4 s", [](int i) { return i < 100 ? 511.0 : wave(i, 300); }, true},
      {"clipped for 0.34 s", [](int i) { return i < 85 ? 511.0 : wave(i, 300); }, false},
      {"four bursts", [](int i) { return i % 60 < 2 && i < 240 ? 511.0 : wave(i, 300); }, true},
      {"three bursts", [](int i) { return i % 60 < 2 && i < 180 ? 511.0 : wave(i, 300); }, false},
      {"single-sample spikes", [](int i) { return i % 20 == 0 ? -512.0 : wave(i, 300); }, false},
      {"four low bursts", [](int i) { return i % 50 < 3 && i < 200 ? -512.0 : wave(i, 300); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TOnlineQRSDetector::isLeadNoisy(second(c.sample), 250, 10), c.noisy);
  }
}

TEST_F(Fusion, FirstBeatsHaveNoRRAndHeartRateWaitsForFiveSecondsAndFourIntervals) {
  build(2);
  beatsAt(regular(12), 2);
  // The newest waits for its successor, and the one before it for a QRS within 0.25 s.
  ASSERT_EQ(detector.emitted.size(), 10u);
  const TBeat& first = detector.emitted[0];
  EXPECT_TRUE(first.valid);
  EXPECT_EQ(first.getGlobalValue(TBeat::rrInterval), 0.0);
  EXPECT_EQ(first.getGlobalValue(TBeat::meanRR), 0.0);
  EXPECT_EQ(first.getGlobalValue(TBeat::heartRate), 0.0);
  EXPECT_EQ(first.id, 0);
  EXPECT_DOUBLE_EQ(first.getMeasure(1, TBeat::fiducialTime), 1.0);
  EXPECT_EQ(first.getMeasure(1, TBeat::detectionLead), 1.0);
  EXPECT_NEAR(detector.emitted[1].getGlobalValue(TBeat::rrInterval), 0.8, 1e-9);
  for (const TBeat& beat : detector.emitted) {
    // Beat k is built two calls after its own; the processed time then is its time + 1.1 s.
    SCOPED_TRACE(beat.id);
    EXPECT_TRUE(beat.valid);
    const bool known = beat.getMeasure(0, 0) + 1.1 > 5.0 && beat.id >= 4;
    EXPECT_EQ(beat.getGlobalValue(TBeat::heartRate) > 0, known);
  }
  EXPECT_NEAR(detector.emitted.back().getGlobalValue(TBeat::heartRate), 75.0, 1e-9);
  EXPECT_EQ(list->getCount(), 10);
}

TEST_F(Fusion, ALeadsBeatNotYetRecordedHoldsItsQrsBackForAtMostThreeSeconds) {
  build(3);
  for (double t : {1.0, 1.8, 2.6}) spike(t);
  for (int c = 0; c < 2; ++c)
    for (int at : {250, 450, 650}) detector.give(c, at);
  detector.pending[2] = 252;
  processUpTo(3.0);
  processUpTo(3.2);
  EXPECT_TRUE(detector.emitted.empty());
  // Its record comes, with the next beat found and waiting in turn: the first QRS is fused
  // with all three leads; the second waits for lead 2 until that beat is 3 s old.
  detector.give(2, 252);
  detector.pending[2] = 452;
  processUpTo(4.7);
  EXPECT_TRUE(detector.emitted.empty());
  processUpTo(4.9);
  ASSERT_EQ(detector.emitted.size(), 1u);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(detector.emitted[0].getMeasure(c, TBeat::detectionLead), 1.0);
}

TEST_F(Fusion, LeadsWithin75MsOfTheEarliestFuseAndALateRecordJoinsItsQrs) {
  build(3);
  for (double t : {4.0, 5.2, 6.4, 7.6}) spike(t);
  detector.give(0, 1000);
  detector.give(1, 1018);
  detector.give(2, 1019);  // more than 18 samples after the earliest: a group of its own
  detector.giveAll(1300, 3);
  detector.giveAll(1600, 3);
  processUpTo(6.7);
  ASSERT_EQ(detector.emitted.size(), 1u);
  const TBeat& beat = detector.emitted[0];
  EXPECT_DOUBLE_EQ(beat.getMeasure(2, TBeat::fiducialTime), 1018 / 250.0);  // median of the first two
  // Lead 2's record lies a sample from that fiducial: the same QRS, no beat of its own.
  for (int c = 0; c < 3; ++c) EXPECT_EQ(beat.getMeasure(c, TBeat::detectionLead), 1.0);
  detector.giveAll(1900, 3);
  processUpTo(7.9);
  ASSERT_EQ(detector.emitted.size(), 2u);
  EXPECT_DOUBLE_EQ(detector.emitted[1].getMeasure(0, TBeat::fiducialTime), 1300 / 250.0);
}

// Of two detections within 0.25 s, the steeper is the QRS, whichever came first.
TEST_F(Fusion, OfTwoDetectionsWithin250MsTheSteeperIsTheQrs) {
  build(2);
  beatsAt(regular(6), 2);  // to 5.0 s
  const struct {
    double first, second, firstHeight, secondHeight, kept;
  } cases[] = {
      {5.8, 6.0, 200, 40, 5.8},  // a T wave or noise after the QRS
      {6.6, 6.8, 40, 200, 6.8},  // a tall P wave before the QRS
      {7.6, 7.8, 40, 200, 7.8},
  };
  for (const auto& c : cases) {
    spike(c.first, c.firstHeight);
    spike(c.second, c.secondHeight);
    detector.giveAll(static_cast<int>(c.first * 250), 2);
    detector.giveAll(static_cast<int>(c.second * 250), 2);
    processUpTo(c.second + 0.3);
  }
  beatsAt({8.6, 9.4}, 2);
  std::vector<double> times;
  for (const TBeat& beat : detector.emitted) times.push_back(beat.getMeasure(0, 0));
  EXPECT_EQ(times, (std::vector<double>{1.0, 1.8, 2.6, 3.4, 4.2, 5.0, 5.8, 6.8, 7.8}));
}

// Where no lead can show beats, what is detected is rejected, and the first beat after the
// noise carries no RR, so that no pause and no rate spans the noise.
TEST_F(Fusion, DetectionsInNoiseAreRejectedAndTheFirstBeatAfterHasNoRR) {
  build(3);
  noiseFrom = 6 * 250;
  noiseTo = 12 * 250;
  beatsAt(regular(20), 3);  // 1.0 to 16.2 s
  bool rejected = false;
  const TBeat* firstAfter = nullptr;
  for (const TBeat& beat : detector.emitted) {
    const double t = beat.getMeasure(0, TBeat::fiducialTime);
    SCOPED_TRACE(t);
    if (t > 7.0 && t < 12.0) {
      EXPECT_FALSE(beat.valid);
    }
    if (!beat.valid) {
      EXPECT_EQ(beat.classId, -1);
      rejected = true;
    } else if (t > 12.0 && !firstAfter) {
      firstAfter = &beat;
    }
  }
  EXPECT_TRUE(rejected);
  ASSERT_NE(firstAfter, nullptr);
  EXPECT_EQ(firstAfter->getGlobalValue(TBeat::rrInterval), 0.0);
  EXPECT_EQ(firstAfter->getGlobalValue(TBeat::heartRate), 0.0);
  EXPECT_NEAR(detector.emitted.back().getGlobalValue(TBeat::rrInterval), 0.8, 1e-9);
}

TEST_F(Fusion, TooFewLeadsWithAMainWaveBuildNoBeat) {
  build(13);
  for (double t : {1.0, 1.8, 2.6, 3.4}) {
    spike(t, t == 1.8 ? 40.0 : 200.0);
    for (int c = 0; c < 13; ++c) detector.give(c, static_cast<int>(t * 250), t == 1.8 && c >= 2 ? 0 : 1);
    processUpTo(t + 0.3);
  }
  std::vector<double> times;
  for (const TBeat& beat : detector.emitted) times.push_back(beat.getMeasure(0, 0));
  EXPECT_EQ(times, (std::vector<double>{1.0}));  // 2 of 13 leads at 1.8 s: below 20%
}

TEST_F(Fusion, ABeatNoLeadDelineatedIsKeptWhereTheRhythmHoldsItWhenTheLeadsShowItSteepOrShapedLikeTheBeats) {
  const struct {
    double height;
    bool kept;
  } cases[] = {{-200.0, true}, {-40.0, false}, {40.0, true}};  // -40: inverted, weak and unlike the beats
  for (const auto& [height, kept] : cases) {
    SCOPED_TRACE(height);
    restart(3);
    const std::vector<double> times = regular(10);
    for (std::size_t k = 0; k < times.size(); ++k) {
      spike(times[k], k == 6 ? height : 200.0);
      for (int c = 0; c < 3; ++c) detector.give(c, static_cast<int>(times[k] * 250), k == 6 ? 0 : 1);
      processUpTo(times[k] + 0.3);
    }
    ASSERT_GE(detector.emitted.size(), 7u);
    const bool found = std::any_of(detector.emitted.begin(), detector.emitted.end(), [&](const TBeat& beat) {
      return beat.valid && std::abs(beat.getMeasure(0, 0) - times[6]) < 1e-9;
    });
    EXPECT_EQ(found, kept);
  }
}

// A QRS that no lead's detector marked, alone or beside a weak detection 0.2 s after it (upright
// in one lead, inverted in two: shaped like no beat) that the rhythm would otherwise keep in its
// place, is found where the rhythm puts it when it is shaped like the beats and steep; weak or
// inverted, it is no beat found.
TEST_F(Fusion, AQrsNoDetectorMarkedIsFoundWhereTheRhythmPutsABeat) {
  // Of eight leads, one inverted leaves the QRS 0.75 like the beats (noise distorts it so), three
  // 0.25 (unlike them).
  const struct {
    double height;
    int leads;
    int invertedFrom;
    bool besideDetection;
    bool found;
  } cases[] = {{200.0, 3, 3, false, true},   {200.0, 3, 3, true, true},  {60.0, 3, 3, false, false},
               {-200.0, 3, 3, false, false}, {200.0, 8, 7, false, true}, {200.0, 8, 5, false, false}};
  for (const auto& [height, leads, invertedFrom, besideDetection, found] : cases) {
    SCOPED_TRACE(testing::Message() << height << ", " << leads - invertedFrom << " of " << leads
                                    << " leads inverted" << (besideDetection ? ", beside a detection" : ""));
    restart(leads);
    const std::vector<double> times = regular(12);
    for (std::size_t k = 0; k < times.size(); ++k) {
      if (k == 6)
        spike(times[k], height, invertedFrom);
      else
        spike(times[k]);
      if (k != 6) detector.giveAll(static_cast<int>(times[k] * 250), leads);
      if (k == 6 && besideDetection) {
        spike(times[k] + 0.2, 80.0, 1);
        detector.giveAll(static_cast<int>((times[k] + 0.2) * 250), leads);
      }
      processUpTo(times[k] + 0.5);
    }
    const auto near = [&](double t) {
      return std::find_if(detector.emitted.begin(), detector.emitted.end(), [&](const TBeat& beat) {
        return beat.valid && std::abs(beat.getMeasure(0, 0) - t) < 0.01;
      });
    };
    const auto qrs = near(times[6]);
    ASSERT_EQ(qrs != detector.emitted.end(), found);
    EXPECT_EQ(near(times[6] + 0.2), detector.emitted.end());
    if (found) {
      EXPECT_NEAR(qrs->getGlobalValue(TBeat::rrInterval), 0.8, 0.01);
      EXPECT_NEAR(near(times[7])->getGlobalValue(TBeat::rrInterval), 0.8, 0.01);
    }
  }
}

// A QRS in doubt where the rhythm puts a beat is the place the search finds: one beat, not a
// beat and its rejected double.
TEST_F(Fusion, TheSearchDoesNotFindAgainAQrsInDoubt) {
  restart(3);
  const std::vector<double> times = regular(12);
  for (std::size_t k = 0; k < times.size(); ++k) {
    spike(times[k], k == 6 ? 120.0 : 200.0);
    if (k == 6)
      detector.give(0, static_cast<int>(times[k] * 250));
    else
      detector.giveAll(static_cast<int>(times[k] * 250), 3);
    processUpTo(times[k] + 0.3);
  }
  std::vector<TBeat> there;
  std::copy_if(detector.emitted.begin(), detector.emitted.end(), std::back_inserter(there),
               [&](const TBeat& beat) { return std::abs(beat.getMeasure(0, 0) - times[6]) < 0.1; });
  ASSERT_EQ(there.size(), 1u);
  EXPECT_TRUE(there[0].valid);
}

// A steep detection off the rhythm waits in doubt beside the QRS the search finds where the rhythm
// puts the next beat; that QRS then comes as a detection of its own, sure or itself in doubt (weak,
// one lead of three showing it): the beat file holds it once, kept.
TEST_F(Fusion, AQrsFoundBeforeItsOwnDetectionIsStoredOnce) {
  for (const int showing : {3, 1}) {
    SCOPED_TRACE(testing::Message() << showing << " of 3 leads show the QRS");
    restart(3);
    const std::vector<double> times = regular(8);
    for (std::size_t k = 0; k + 1 < times.size(); ++k) {
      spike(times[k]);
      detector.giveAll(static_cast<int>(times[k] * 250), 3);
      processUpTo(times[k] + 0.3);
    }
    const double off = times[6] + 0.3, next = times[7];
    spike(off, 200.0, 1);
    detector.giveAll(static_cast<int>(off * 250), 3);
    spike(next, showing == 3 ? 200.0 : 120.0);
    for (int c = 0; c < showing; ++c) detector.give(c, static_cast<int>(next * 250));
    processUpTo(next + 0.3);
    beatsAt(regular(4, next + 0.8), 3);
    std::vector<bool> there;
    for (const TBeat& beat : detector.emitted)
      if (std::abs(beat.getMeasure(0, 0) - next) < 0.05) there.push_back(beat.valid);
    EXPECT_EQ(there, std::vector<bool>{true});
  }
}

// Noise kept as beats halves the usual RR, which would then give every interval room: where the
// lasting rhythm has none, a weak detection in doubt there is no beat.
TEST_F(Fusion, NoiseKeptMakesNoRoomForABeatInDoubt) {
  restart(8);
  std::vector<double> times = regular(16);
  for (double t = times.back() + 0.4; times.size() < 26; t += 0.4) times.push_back(t);
  for (double t : times) {
    spike(t);
    detector.giveAll(static_cast<int>(t * 250), 8);
    processUpTo(t + 0.3);
  }
  // One lead's detector marks a weak QRS between two beats 0.8 s apart; the beats go on.
  const double place = times.back() + 0.4;
  spike(place, 80.0);
  detector.give(0, static_cast<int>(place * 250));
  for (double t = place + 0.4; t < place + 2.0; t += 0.4) {
    spike(t);
    detector.giveAll(static_cast<int>(t * 250), 8);
    processUpTo(t + 0.3);
  }
  const auto there = std::find_if(detector.emitted.begin(), detector.emitted.end(), [&](const TBeat& beat) {
    return std::abs(beat.getMeasure(0, 0) - place) < 0.05;
  });
  ASSERT_NE(there, detector.emitted.end());
  EXPECT_FALSE(there->valid);
}

TEST_F(Fusion, FlatAndNoisyLeadsDoNotCount) {
  build(3, {1, 2});
  beatsAt(regular(5), 3);
  ASSERT_EQ(detector.emitted.size(), 3u);
  // The flat leads' records are cleared: the beat keeps only lead 0's wave points.
  EXPECT_TRUE(detector.emitted[1].hasMeasure(0, TBeat::rWaveTime));
  EXPECT_FALSE(detector.emitted[1].hasMeasure(1, TBeat::rWaveTime));
  EXPECT_EQ(detector.emitted[1].getMeasure(1, TBeat::qrsPolarity), 0.0);
  EXPECT_EQ(detector.emitted[1].getMeasure(1, TBeat::detectionLead), 1.0);
}

TEST_F(Fusion, OneChannelSignalsYieldBeatsFromTheirLead) {
  build(1);
  beatsAt(regular(6), 1);
  EXPECT_EQ(detector.emitted.size(), 4u);
}

TEST_F(Fusion, OneFlatChannelYieldsNoBeat) {
  build(1, {0});
  beatsAt(regular(6), 1);
  EXPECT_TRUE(detector.emitted.empty());
}

}  // namespace
