#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "TBufferedBeatList.h"
#include "TBufferedSignal.h"
#include "TOnlineQRSDetector.h"
#include "Vector.h"

namespace {

using BeatData = TOnlineQRSDetector::BeatData;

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

// A detector whose leads report the records a test gives them, on the next process().
class ScriptedDetector : public TOnlineQRSDetector, public IOnlineQRSDetectorObserver {
 public:
  void setSignal(TSignal* s, double start, double end) override {
    TOnlineQRSDetector::setSignal(s, start, end);
    given.assign(s->getChannelCount(), {});
    pending.assign(s->getChannelCount(), absent);
  }
  int pendingBeat(int channel) const override { return pending[channel]; }
  int processChannel(int channel, int, int, BeatData* out) override {
    int n = 0;
    for (const BeatData& record : given[channel]) out[n++] = record;
    given[channel].clear();
    return n;
  }
  void beatDetected(TOnlineQRSDetector*, TBeat* beat) override { emitted.push_back(*beat); }

  // A record at `fiducial` (samples) with an upright QRS whose R is at the fiducial.
  void give(int channel, int fiducial, short polarity = 1) {
    BeatData record;
    record.fiducial = fiducial;
    record.qrsPolarity = polarity;
    if (polarity) record.r = fiducial;
    given[channel].push_back(record);
  }
  void giveAll(int fiducial, int leads) {
    for (int c = 0; c < leads; ++c) give(c, fiducial);
  }

  std::vector<std::vector<BeatData>> given;
  std::vector<int> pending;  // each lead's beat found but not yet recorded
  std::vector<TBeat> emitted;
};

// A live-like signal whose leads carry a QRS-like spike (a triangle of 64 ms) at every
// beat given, or nothing for flat leads.
class Fusion : public ::testing::Test {
 protected:
  void build(int channels, std::vector<int> flat = {}) {
    signal = std::make_unique<TBufferedSignal<short>>(1024, 20480, channels, 250);
    signal->setResolution(10);
    list = std::make_unique<TBufferedBeatList>(signal.get(), 200);
    this->flat = std::move(flat);
    detector.beatList = list.get();
    detector.addObserver(&detector);
    detector.setSignal(signal.get(), 0.0, 0.0);
  }
  // Stops the detector and starts it afresh on a new signal.
  void restart(int channels) {
    detector.reset();
    detector.removeObserver(&detector);
    detector.emitted.clear();
    spikes.clear();
    build(channels);
  }
  double sample(int i, int lead) const {
    // A motion burst: uniform noise of +-200 counts, as tall as the spikes and steeper.
    double value = noiseFrom <= i && i < noiseTo ? noise() : 0.0;
    for (const Spike& s : spikes)
      if (std::abs(i - s.at) < 8)
        value += (lead < s.invertedFrom ? 1 : -1) * s.height * (8 - std::abs(i - s.at)) / 8.0;
    return value;
  }
  // Appends samples up to `seconds` and runs one process().
  void processUpTo(double seconds) {
    const int channels = signal->getChannelCount();
    std::vector<short> frame(channels);
    while (signal->getSampleCount() < static_cast<int>(seconds * 250)) {
      const int i = signal->getSampleCount();
      for (int c = 0; c < channels; ++c)
        frame[c] =
            std::find(flat.begin(), flat.end(), c) == flat.end() ? static_cast<short>(sample(i, c)) : 0;
      signal->appendData(frame.data(), static_cast<unsigned>(channels * sizeof(short)));
    }
    detector.process();
  }
  // A spike at `t` s, inverted in the leads from `invertedFrom` on.
  void spike(double t, double height = 200.0, int invertedFrom = maxLeads) {
    spikes.push_back({static_cast<int>(t * 250), height, invertedFrom});
  }
  // Gives every lead a record per beat at the given times (s) and processes each.
  void beatsAt(const std::vector<double>& times, int leads) {
    for (double t : times) {
      spike(t);
      detector.giveAll(static_cast<int>(t * 250), leads);
      processUpTo(t + 0.3);
    }
  }
  std::vector<double> regular(int count, double from = 1.0, double rr = 0.8) {
    std::vector<double> times;
    for (int k = 0; k < count; ++k) times.push_back(from + k * rr);
    return times;
  }

  std::unique_ptr<TBufferedSignal<short>> signal;
  std::unique_ptr<TBufferedBeatList> list;
  std::vector<int> flat;
  struct Spike {
    int at;
    double height;
    int invertedFrom;
  };
  static constexpr int maxLeads = TOnlineQRSDetector::maxLeads;
  std::vector<Spike> spikes;
  int noiseFrom = 0, noiseTo = 0;
  mutable std::uniform_int_distribution<int> noiseLevel{-200, 200};
  mutable std::minstd_rand generator{7};
  int noise() const { return noiseLevel(generator); }
  ScriptedDetector detector;
};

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
  const struct {
    double height;
    bool besideDetection;
    bool found;
  } cases[] = {{200.0, false, true}, {200.0, true, true}, {60.0, false, false}, {-200.0, false, false}};
  for (const auto& [height, besideDetection, found] : cases) {
    SCOPED_TRACE(testing::Message() << height << (besideDetection ? " beside a detection" : ""));
    restart(3);
    const std::vector<double> times = regular(12);
    for (std::size_t k = 0; k < times.size(); ++k) {
      spike(times[k], k == 6 ? height : 200.0);
      if (k != 6) detector.giveAll(static_cast<int>(times[k] * 250), 3);
      if (k == 6 && besideDetection) {
        spike(times[k] + 0.2, 80.0, 1);
        detector.giveAll(static_cast<int>((times[k] + 0.2) * 250), 3);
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

// 13 leads of which 7 show the QRS: an agreement of 7/13; a premature beat a fifth as steep
// as the others is in doubt and held until the next beat.
class Prematurity : public Fusion {
 protected:
  void beat(double t, double height = 200.0) {
    spike(t, height);
    for (int c = 0; c < signal->getChannelCount(); ++c)
      detector.give(c, static_cast<int>(t * 250), c < 7 ? 1 : 0);
    processUpTo(t + 0.3);
  }
  // A detection at `t` in the first `leads` leads, of a spike inverted from lead `invertedFrom` on.
  void detection(double t, double height, int invertedFrom, int leads) {
    spike(t, height, invertedFrom);
    for (int c = 0; c < leads; ++c) detector.give(c, static_cast<int>(t * 250));
    processUpTo(t + 0.3);
  }
  std::vector<std::pair<double, bool>> emitted() const {
    std::vector<std::pair<double, bool>> result;
    for (const TBeat& b : detector.emitted) result.emplace_back(b.getMeasure(0, 0), b.valid);
    return result;
  }
};

TEST_F(Prematurity, HeldBeatIsEmittedWhenACompensatoryPauseFollows) {
  build(13);
  for (double t : regular(10)) beat(t);  // RR 0.8 s; last beat at 8.2 s
  beat(8.76, 40.0);                      // weak, in doubt
  beat(9.9);                             // 1.7 s after the last beat: 2.1 RRs
  beat(10.7);
  beat(11.5);
  const auto result = emitted();
  ASSERT_EQ(result.size(), 12u);
  EXPECT_EQ(result[9], std::make_pair(8.2, true));
  EXPECT_EQ(result[10], std::make_pair(8.76, true));
  EXPECT_EQ(result[11], std::make_pair(9.9, true));
  EXPECT_NEAR(detector.emitted[11].getGlobalValue(TBeat::rrInterval), 1.7 - 0.56, 1e-9);
}

TEST_F(Prematurity, HeldBeatIsRejectedWhenItSplitsAnOrdinaryRR) {
  build(13);
  for (double t : regular(10)) beat(t);
  beat(8.76, 40.0);
  beat(9.3);  // 1.1 s after the last beat: 1.375 RRs
  beat(10.1);
  beat(10.9);
  const auto result = emitted();
  ASSERT_EQ(result.size(), 12u);
  EXPECT_EQ(result[10], std::make_pair(8.76, false));
  EXPECT_EQ(detector.emitted[10].classId, -1);
  EXPECT_EQ(result[11], std::make_pair(9.3, true));
  EXPECT_EQ(list->getCount(), 12);
}

TEST_F(Prematurity, InAPrematureBeatsPauseOnlyABeatShapedLikeTheOthersIsKept) {
  // A couplet's second beat, weak, is kept; the same inverted (unlike any beat) is no beat.
  for (const auto& [height, kept] : {std::pair{40.0, true}, std::pair{-40.0, false}}) {
    SCOPED_TRACE(height);
    restart(13);
    // RR 0.55 s, with premature beats (0.35 s) and their pauses (0.8 s) among them.
    double t = 1.0;
    for (double rr : {0.55, 0.55, 0.55, 0.55, 0.35, 0.8, 0.55, 0.35, 0.8, 0.55, 0.55}) beat(t += rr);
    beat(t += 0.35);
    const double second = t += 0.45;
    beat(second, height);
    for (double rr : {0.5, 0.55, 0.55}) beat(t += rr);
    const auto result = emitted();
    const auto at = std::find_if(result.begin(), result.end(),
                                 [&](const auto& b) { return std::abs(b.first - second) < 0.005; });
    EXPECT_EQ(at != result.end() && at->second, kept);
  }
}

// A weak QRS shaped like the beats, 0.2 s from a steeper detection shaped like none (upright in
// seven leads, inverted in six): the detection outranks it, and both are in doubt. The rhythm
// keeps the QRS, whichever came first.
TEST_F(Prematurity, AQrsOutrankedInDoubtByADetectionBesideItIsKeptWhereTheRhythmPlacesIt) {
  for (const double offset : {-0.2, 0.2}) {
    SCOPED_TRACE(offset);
    restart(13);
    for (double t : regular(10)) beat(t);  // RR 0.8 s; last beat at 8.2 s
    const double qrs = 9.0, other = qrs + offset;
    spike(other, 120.0, 7);
    spike(qrs, 40.0);
    for (const double t : {std::min(qrs, other), std::max(qrs, other)})
      for (int c = 0; c < 7; ++c) detector.give(c, static_cast<int>(t * 250));
    processUpTo(std::max(qrs, other) + 0.3);
    for (double t : {9.8, 10.6, 11.4}) beat(t);
    const auto result = emitted();
    EXPECT_NE(std::find(result.begin(), result.end(), std::make_pair(qrs, true)), result.end());
    EXPECT_EQ(std::find(result.begin(), result.end(), std::make_pair(other, true)), result.end());
  }
}

// The rhythm slows beyond the mean RR's band, so that the mean starts afresh; a weak detection
// 0.3 s after every beat, held in doubt and rejected, must not be what it starts from.
TEST_F(Prematurity, TheMeanRRStartsAfreshFromKeptBeatsOnly) {
  build(13);
  double t = 0.2;
  for (int k = 0; k < 10; ++k) beat(t += 0.8);
  for (int k = 0; k < 16; ++k) {
    beat(t += 1.2);
    beat(t + 0.3, 40.0);
  }
  beat(t += 1.2);
  const TBeat& last = detector.emitted.back();
  ASSERT_TRUE(last.valid);
  EXPECT_NEAR(last.getGlobalValue(TBeat::meanRR), 1.2, 1e-6);
  EXPECT_NEAR(last.getGlobalValue(TBeat::heartRate), 50.0, 1e-3);
}

TEST_F(Prematurity, ANewSignalLearnsItsRhythmAfresh) {
  build(13);
  for (double t : regular(10)) beat(t);
  restart(13);  // stopped, then started on a new signal
  for (double t : regular(3)) beat(t);
  beat(2.9, 40.0);  // weak while the new rhythm is learnt: no beat, and none held in doubt
  beat(3.4);
  beat(4.2);
  beat(5.0);
  for (const auto& [t, valid] : emitted()) EXPECT_NE(t, 2.9) << "held in doubt by the last signal's rhythm";
}

// The QRS changes at once, a third to a quarter as steep and inverted (electrodes moved, a
// bundle-branch block): weak and unlike every morphology kept, its complexes are dropped or kept
// out of the intervals only for a while, then kept and learnt; on two leads with an irregular
// rhythm too, where no regular run keeps them.
TEST_F(Prematurity, AQrsThatChangesAtOnceIsLearnt) {
  struct Case {
    int leads;
    double height;
    double rrs[2];
  };
  for (const Case& c : {Case{13, -60.0, {0.8, 0.8}}, Case{2, -55.0, {0.9, 0.7}}}) {
    SCOPED_TRACE(c.leads);
    restart(c.leads);
    double t = 1.0;
    for (int k = 0; k < 10; ++k) beat(t += c.rrs[k % 2]);
    std::vector<double> changed;
    for (int k = 0; k < 30; ++k) beat(changed.emplace_back(t += c.rrs[k % 2]), c.height);
    // From 8 s after the change on every complex is a beat (the last two are not yet decided).
    const auto kept = [&](double at) {
      return std::any_of(detector.emitted.begin(), detector.emitted.end(),
                         [&](const TBeat& b) { return b.valid && std::abs(b.getMeasure(0, 0) - at) < 0.02; });
    };
    EXPECT_TRUE(std::all_of(changed.begin() + 10, changed.end() - 2, kept));
  }
}

// A beat missed leaves an interval of two RRs; the only detection in it is weak and shaped like no
// QRS (upright in one lead, inverted in the other): noise, which the interval's room does not make a
// beat.
TEST_F(Prematurity, AWeakDetectionShapedLikeNoQrsFillsNoInterval) {
  build(2);
  for (double t : regular(10)) beat(t);  // RR 0.8 s; last beat at 8.2 s
  detection(9.0, 40.0, 1, 2);
  for (double t : {9.8, 10.6, 11.4}) beat(t);
  const auto result = emitted();
  EXPECT_NE(std::find(result.begin(), result.end(), std::make_pair(9.0, false)), result.end());
  EXPECT_NE(std::find(result.begin(), result.end(), std::make_pair(9.8, true)), result.end());
}

TEST_F(Prematurity, NoBeatInDoubtIsKeptWithinTheQtOfAnother) {
  build(13);
  for (double t : regular(10)) beat(t);  // RR 0.8 s; last beat at 8.2 s
  // A missed beat's interval holds one beat in doubt: a detection shaped like none 0.3 s after
  // the last beat, within its QT, and far steeper than the weak QRS where the rhythm places it.
  detection(8.5, 130.0, 7, 7);
  beat(9.0, 25.0);
  for (double t : {9.8, 10.6, 11.4}) beat(t);
  const auto result = emitted();
  EXPECT_NE(std::find(result.begin(), result.end(), std::make_pair(9.0, true)), result.end());
  EXPECT_NE(std::find(result.begin(), result.end(), std::make_pair(8.5, false)), result.end());
}

// A sinus beat before a premature one, seen by few leads, less steep than usual and not quite of
// the beats' shape (one lead of 13 inverted), is missed by the count of usual RRs: in trigeminy
// (RRs 0.8, 0.5 and a pause of 1.1 s) its interval is shorter than 1.25 pauses, in bigeminy (0.55
// and 1.25 s) the usual RR is the pause. Steep in leads quiet between beats, it is a QRS.
TEST_F(Prematurity, ASteepQrsInQuietLeadsIsKeptWhereTheUsualRRLeavesNoRoom) {
  const std::vector<std::vector<double>> rhythms = {{0.8, 0.5, 1.1}, {1.25, 0.55}};
  for (const auto& rrs : rhythms) {
    SCOPED_TRACE(rrs.size());
    restart(13);
    double t = 1.0;
    for (int k = 0; k < 12; ++k) beat(t += rrs[k % rrs.size()]);
    // The next sinus beat is missed; the premature one follows it.
    const double sinus = t + rrs[0];
    detection(sinus, 120.0, 12, 7);
    beat(t = sinus + rrs[1]);
    for (std::size_t k = 0; k < 4; ++k) beat(t += rrs[(k + 2) % rrs.size()]);
    const auto result = emitted();
    EXPECT_TRUE(std::any_of(result.begin(), result.end(),
                            [&](const auto& b) { return b.second && std::abs(b.first - sinus) < 0.005; }));
  }
}

// A weak QRS in doubt where the rhythm puts the next beat, and 0.3 s after it, within its QT, a
// steeper detection shaped like none that is sure by itself (a T wave or noise): of the two, the
// rhythm keeps the QRS.
TEST_F(Prematurity, ASureDetectionWithinTheQtOfAQrsInDoubtDoesNotDeleteIt) {
  build(13);
  for (double t : regular(10)) beat(t);  // RR 0.8 s; last beat at 8.2 s
  beat(9.0, 80.0);
  detection(9.3, 150.0, 7, 13);
  for (double t : {9.8, 10.6, 11.4}) beat(t);
  const auto result = emitted();
  EXPECT_NE(std::find(result.begin(), result.end(), std::make_pair(9.0, true)), result.end());
  EXPECT_NE(std::find(result.begin(), result.end(), std::make_pair(9.3, false)), result.end());
}

// A salvo of five beats 0.4 s apart, each in doubt (0.6 as steep as the usual QRS and inverted in one
// lead of thirteen) but shaped like the others and like a QRS enough to be searched for: where the
// sinus rhythm has room in the interval, no search splits the run, which is kept whole.
TEST_F(Prematurity, ARegularRunInDoubtIsKeptWholeWhereTheSinusRhythmHasRoom) {
  build(13);
  for (double t : regular(10)) beat(t);  // RR 0.8 s; last beat at 8.2 s
  const std::vector<double> salvo = {8.6, 9.0, 9.4, 9.8, 10.2};
  for (double t : salvo) detection(t, 120.0, 12, 13);
  for (double t : {11.0, 11.8, 12.6, 13.4}) beat(t);
  const auto result = emitted();
  for (double t : salvo)
    EXPECT_TRUE(std::any_of(result.begin(), result.end(), [&](const auto& b) {
      return b.second && std::abs(b.first - t) < 0.005;
    })) << t;
}

}  // namespace
