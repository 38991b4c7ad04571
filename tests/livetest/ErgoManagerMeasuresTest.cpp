// The test engine's measures: METS, predicted heart rates, the heart-rate, METS and
// blood-pressure trends, per-stage values and maxima, and the ST points and levels on
// synthetic averaged beats.
#include <gtest/gtest.h>

#include <cmath>

#include "EngineFixture.h"

namespace {

enum Phase { rest = 0, exercise = 1, recovery = 2 };
enum Type { treadmill = 0, cycleErgometer = 1, ecg = 2, generic = 3 };

class EngineMeasures : public EngineTest {
 protected:
  TErgoManager& running(const TErgoProtocol& protocol) {
    startEngine(protocol);
    engine->startProtocol("20240102030405");
    return *engine;
  }
};

TEST_F(EngineMeasures, StageMetsFollowTheMetabolicEquations) {
  struct Case {
    int type;
    double speed, incline, workload;
    const char* weight;
    double mets;
  };
  const Case cases[] = {
      {treadmill, 4.0, 10, 0, "", 22.1666667 / 3.5},              // walking
      {treadmill, 6.0, 0, 0, "", 23.5 / 3.5},                     // running
      {treadmill, 5.0, 0, 0, "", (0.2 * 5000 / 60 + 3.5) / 3.5},  // 83.33 m/min runs
      {treadmill, 0, 0, 0, "", 1.0},
      {cycleErgometer, 0, 0, 100, "70", (10.8 * 100 / 70 + 7) / 3.5},
      {cycleErgometer, 0, 0, 100, "", 0.0},
      {cycleErgometer, 0, 0, 100, "kilos", 0.0},
      {ecg, 6.0, 10, 100, "70", 0.0},
      {generic, 6.0, 10, 100, "70", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.speed) + " " + std::to_string(c.workload));
    study.properties["patient/weight"] = c.weight;
    TErgoManager& e = startEngine(makeProtocol(c.type, 0, {{exercise, 60, c.speed, c.incline, c.workload}}));
    EXPECT_NEAR(e.getStageMETS(0), c.mets, 1e-6);
    e.stop();
    engine.reset();
  }
  study.properties.erase("patient/weight");
  TErgoManager& e = startEngine(makeProtocol(cycleErgometer, 0, {{exercise, 60, 0, 0, 100}}));
  EXPECT_EQ(e.getStageMETS(0), 0.0);
  EXPECT_EQ(study.properties.count("patient/weight"), 1u);  // read as empty and added
}

TEST_F(EngineMeasures, PredictedHeartRatesComeFromTheTrainingZone) {
  study.properties["patient/trainingZoneMax"] = "172";
  TErgoManager& e = startEngine(makeProtocol(treadmill, 0, {{rest, 60}}));
  EXPECT_EQ(singleValue("PREDICTED_MAX_BPM"), 172.0);
  EXPECT_EQ(singleValue("PREDICTED_SUBMAX_BPM"), 0.0);
  EXPECT_EQ(e.getPredictedMaxHR(), 172.0);
}

// The detector's own rate (from its mean RR) is passed as 40 throughout: the engine's
// rate counts the beats themselves.
TEST_F(EngineMeasures, HeartRateCountsEveryValidBeatOfTheLastTenSeconds) {
  TErgoManager& e = running(makeProtocol(treadmill, 0, {{exercise, 60, 4, 10}, {recovery, 60}}));
  feed(24);
  // Bigeminy: 0.5 s and 1.0 s alternate, two beats in 1.5 s, 80 bpm; a noise beat between.
  double t = 1.0;
  for (int i = 0; t < 22.0; ++i, t += i % 2 ? 0.5 : 1.0) beat(t, 40);
  EXPECT_NEAR(e.heartRate, 80.0, 2.5);
  beat(21.8, 0, false);  // noise, without an RR: counts in nothing, but leaves the live rate unknown
  EXPECT_EQ(e.heartRate, 0.0);
  const std::vector<double> trend = trendValues("BPM_TREND");
  ASSERT_EQ(trend.size(), trendTimes("BPM_TREND").size());
  EXPECT_EQ(trend.size(), 27u);  // every valid beat but the first, which has no RR
  for (std::size_t i = 12; i < trend.size(); ++i) EXPECT_NEAR(trend[i], 80.0, 4.0) << i;
  EXPECT_EQ(e.stageBeatCount, 28);

  // The stage closes at 24 s; beats of its last seconds still count as the detector emits them.
  e.nextStage();
  const double early = stageValues("BPM_PER_STAGE")[0];
  beat(22.5, 40);
  beat(23.0, 40);
  beat(24.5, 40);  // the first after the end settles the stage's rate
  // 12 beats in (14, 24], from the one at 13.5.
  EXPECT_EQ(stageValues("BPM_PER_STAGE"), (std::vector<double>{std::round(60.0 * 12 / (23.0 - 13.5))}));
  EXPECT_EQ(early, std::round(60.0 * 10 / (21.0 - 13.5)));
}

// Beats before the protocol starts come from the detector's learning, here a detection
// at 0.35 s splitting the first RR: no rate is shown from them, and the test's first
// seconds count the RRs between its own beats only.
TEST_F(EngineMeasures, TheRateCountsTheTestsOwnBeats) {
  TErgoManager& e = startEngine(makeProtocol(treadmill, 0, {{exercise, 60, 4, 10}}));
  feed(5);
  for (double t : {0.13, 0.35, 0.58, 1.21, 1.84, 2.47, 3.10, 3.73, 4.36}) {
    beat(t, 95);
    EXPECT_EQ(e.heartRate, 0.0) << t;
  }
  e.startProtocol("20240102030405");
  feed(2);
  beat(5.3, 95);
  EXPECT_EQ(e.heartRate, 0.0);
  beat(5.93, 95);
  EXPECT_NEAR(e.heartRate, 60 / 0.63, 1e-9);
  beat(6.56, 95);
  EXPECT_NEAR(e.heartRate, 60 / 0.63, 1e-9);
}

// A stage shorter than an RR, with a single beat in its seconds, has no rate of its own:
// none is carried over from the beats before it, so its "FC" and ST print "-".
TEST_F(EngineMeasures, AStageWithoutAnRROfItsOwnHasNoRate) {
  TErgoManager& e = running(
      makeProtocol(treadmill, 0, {{exercise, 60, 4, 10}, {exercise, 60, 5, 12}, {exercise, 60, 6, 14}}));
  const double rr = 60.0 / 70;
  feed(10);
  for (double t = 10.15 - 11 * rr; t < 10; t += rr) beat(t, 70);
  e.nextStage();
  feed(0.3);
  beat(10.15, 70);
  e.nextStage();
  feed(2);
  beat(10.15 + rr, 70);
  beat(10.15 + 2 * rr, 70);
  const std::vector<double> rates = stageValues("BPM_PER_STAGE");
  ASSERT_EQ(rates.size(), 2u);
  EXPECT_EQ(rates[0], 70.0);
  EXPECT_EQ(rates[1], 0.0);
}

TEST_F(EngineMeasures, APrematureRunDoesNotLiftTheRateAboveTheHearts) {
  TErgoManager& e = running(makeProtocol(treadmill, 0, {{exercise, 60, 4, 10}, {recovery, 60}}));
  feed(21);
  // 60 bpm with a run of three premature beats 0.4 s apart, each followed by a pause.
  const double times[] = {1,    2,    3,    4,    5,    6,    7,    8,    9,    10,  11,
                          11.4, 11.8, 12.2, 13.6, 14.6, 15.6, 16.6, 17.6, 18.6, 19.6};
  for (double t : times) beat(t, 140);  // a mean RR locked on the couplets reads 140
  // 12 beats in (9.6, 19.6], timed from the one at 9: 68 bpm, as counted on paper.
  EXPECT_NEAR(e.heartRate, 60.0 * 12 / (19.6 - 9.0), 1e-9);
  e.finishProtocol();  // at 21 s: 10 beats in (11, 21], from the one at 11
  EXPECT_EQ(singleValue("MAX_BPM"), std::round(60.0 * 10 / (19.6 - 11.0)));
}

// Noise as the detector reports it: its detections are rejected beats without an RR (a
// rejected detection that only split an RR keeps its own), and the first valid beat after
// it has no RR (given as heart rate 0). The live rate is unknown during noise and
// while it fills most of the last 10 s; a stage whose last 10 s are mostly noise has no
// rate, and noise elsewhere changes no stage's rate and no maximum.
TEST_F(EngineMeasures, NoiseGivesNoRateAndNoRRAcrossIt) {
  TErgoManager& e =
      running(makeProtocol(treadmill, 0, {{exercise, 30, 4, 10}, {exercise, 30, 5, 12}, {recovery, 30}}));
  const auto noise = [this](double from, double to) {
    for (double t = from; t < to; t += 0.4) beat(t, 0, false);
  };
  feed(11.6);
  for (double t = 0.5; t < 12; ++t) beat(t, 60);
  EXPECT_NEAR(e.heartRate, 60, 1e-9);
  feed(6.9);  // no valid beat for 7 s
  EXPECT_EQ(e.heartRate, 0.0);
  for (double t = 18.5; t < 30; ++t) {
    beat(t, t == 18.5 ? 0 : 60);
    // The 7-s gap fills more than half of the last 10 s until 23.5 s.
    EXPECT_EQ(e.heartRate, t < 23 ? 0.0 : 60.0) << t;
  }
  beat(29.7, 150, false);  // a detection that split an RR
  EXPECT_NEAR(e.heartRate, 60, 1e-9);
  noise(29.8, 30);
  EXPECT_EQ(e.heartRate, 0.0);  // at once after noise

  feed(12);  // stage 2, 75 bpm, noise from 52 to 55 s
  for (int k = 0; k < 28; ++k) beat(30.3 + 0.8 * k, k == 0 ? 0 : 75);
  e.addBloodPressure(150, 80);
  feed(18);
  noise(52.2, 55);
  for (int k = 31; k < 37; ++k) beat(30.3 + 0.8 * k, k == 31 ? 0 : 75);

  feed(22);  // stage 3, 60 bpm until 81.5 s, then noise to the end
  for (double t = 60.5; t < 82; ++t) beat(t, 60);
  e.addBloodPressure(200, 90);
  feed(19.5);
  noise(82, 90);
  e.finishProtocol();
  EXPECT_EQ(stageValues("BPM_PER_STAGE"), (std::vector<double>{60, 75, 0}));
  EXPECT_EQ(stageValues("DP_PER_STAGE"), (std::vector<double>{0, 75 * 150, 0}));
  EXPECT_EQ(singleValue("MAX_BPM"), 75.0);
  EXPECT_EQ(singleValue("MAX_DP"), 75.0 * 150);
  // Nothing of the noise in the trend: no point while the rate is unknown.
  for (double t : trendTimes("BPM_TREND")) EXPECT_FALSE(t > 11.6 && t < 23.4) << t;
}

// Detections the detector rejected though clean leads showed them (each with its own RR):
// where they outnumber the beats of the last 10 s, noise made most of what the leads showed,
// and neither the live rate nor the stage's has a value.
TEST_F(EngineMeasures, MoreRejectedDetectionsThanBeatsIsNoRate) {
  TErgoManager& e =
      running(makeProtocol(treadmill, 0, {{exercise, 30, 4, 10}, {exercise, 30, 5, 12}, {recovery, 30}}));
  feed(30.2);
  for (double t = 0.5; t < 30; ++t) {
    beat(t, 60);
    beat(t + 0.5, 120, false);  // as many as the beats
  }
  EXPECT_NEAR(e.heartRate, 60, 1e-9);
  feed(30);
  for (double t = 30.5; t < 60; ++t) {
    beat(t, 60);
    if (t > 50) {
      beat(t + 0.45, 130, false);  // past the QT, where a beat could have been
      beat(t + 0.7, 85, false);
    }
  }
  EXPECT_EQ(e.heartRate, 0.0);
  feed(29.8);
  for (double t = 60.5; t < 90; ++t) beat(t, 60);
  EXPECT_NEAR(e.heartRate, 60, 1e-9);  // back once the rejected ones leave the last 10 s
  e.finishProtocol();
  EXPECT_EQ(stageValues("BPM_PER_STAGE"), (std::vector<double>{60, 0, 60}));
  EXPECT_EQ(singleValue("MAX_BPM"), 60.0);
}

// The heart beats every 0.6 s; in stage 2 the detector reports every third QRS (noise hid the
// others from it) and rejects none: QRS complexes as steep as the beats counted lie between
// them, and neither the live rate nor the stage's has a value.
TEST_F(EngineMeasures, QrsComplexesNoDetectionMarkedAreNoRate) {
  TErgoManager& e = running(makeProtocol(treadmill, 0, {{exercise, 30, 4, 10}, {exercise, 30, 5, 12}}));
  e.qrsProcessing = false;  // the test reports the detector's beats
  SyntheticEcg::Options every;
  every.rr = 0.6;
  const SyntheticEcg ecg(13, every);
  feed(60.2, &ecg);
  for (long k = 0; ecg.beatTime(k) < 30; ++k) beat(ecg.beatTime(k), 100);
  EXPECT_NEAR(e.heartRate, 100, 1e-9);
  for (long k = 50; ecg.beatTime(k) < 60; k += 3) beat(ecg.beatTime(k), 100.0 / 3);
  EXPECT_EQ(e.heartRate, 0.0);
  e.finishProtocol();
  EXPECT_EQ(stageValues("BPM_PER_STAGE"), (std::vector<double>{100, 0}));
  EXPECT_EQ(singleValue("MAX_BPM"), 100.0);
}

// 2:1 AV block: of two P waves one is conducted; the detector rejects the blocked one, past
// the QT of the beat before, and a T wave after it. Where a lead is quiet between the beats,
// what was rejected there was plainly no QRS: the rate stands.
TEST_F(EngineMeasures, WavesRejectedWhereTheLeadsAreQuietLeaveTheRate) {
  TErgoManager& e = running(makeProtocol(treadmill, 0, {{exercise, 30, 4, 10}, {exercise, 30, 5, 12}}));
  e.qrsProcessing = false;  // the test reports the detector's beats
  SyntheticEcg::Options slow;
  slow.rr = 1.5;
  const SyntheticEcg ecg(13, slow);
  feed(60.2, &ecg);
  for (long k = 0; ecg.beatTime(k) < 60; ++k) {
    beat(ecg.beatTime(k), 40);
    beat(ecg.beatTime(k) + 0.6, 100, false);
    beat(ecg.beatTime(k) + 0.9, 200, false);
  }
  EXPECT_NEAR(e.heartRate, 40, 1e-6);
  e.finishProtocol();
  EXPECT_EQ(stageValues("BPM_PER_STAGE"), (std::vector<double>{40, 40}));
}

// A beat that starts `start` and is detected at `fiducial` (live-signal seconds), as the
// detector emits it: a rejected one is invalid with class -1.
TBeat detected(TSignal* signal, double start, double fiducial, bool valid) {
  TBeat b(0, signal);
  b.time = start;
  b.duration = 0.6;
  b.valid = valid;
  b.classId = valid ? 0 : -1;
  b.setMeasure(0, TBeat::fiducialTime, fiducial);
  b.setGlobalValue(TBeat::heartRate, 60);
  return b;
}

TEST_F(EngineMeasures, BeatsReachTheStudyInTimeOrder) {
  TErgoManager& e = running(makeProtocol(treadmill, 0, {{exercise, 60, 4, 10}}));
  feed(8);
  // The detector releases a held beat, rejected, before the beat that released it, which
  // starts 12 ms earlier; later a valid beat that starts before two written ones.
  const double emitted[][3] = {{1.0, 1.1, 1}, {2.0, 2.1, 1}, {3.334, 3.5, 0}, {3.322, 3.6, 1},
                               {4.6, 4.7, 0}, {4.8, 4.9, 1}, {4.55, 5.1, 1},  {6.0, 6.1, 1}};
  for (const auto& b : emitted) {
    TBeat beat = detected(e.signal.get(), b[0], b[1], b[2] != 0);
    e.beatDetected(e.detector.get(), &beat);
  }
  const double inOrder[] = {1.0, 2.0, 3.322, 3.334, 4.55, 4.6, 4.8, 6.0};
  ASSERT_EQ(study.beatList->getCount(), 8);
  TBeat stored;
  for (int i = 0; study.beatList->getBeat(i, stored); ++i) EXPECT_NEAR(stored.time, inOrder[i], 0.002) << i;
  ASSERT_TRUE(study.beatList->getBeat(3, stored));
  EXPECT_EQ(stored.classId, -1);
  ASSERT_TRUE(study.beatList->findFirstBeatAfter(3.33, stored));
  EXPECT_EQ(stored.id, 3);
}

// Only the beats the study holds give stage rates: a test whose beats all began before
// its recording has none, and no maximum.
TEST_F(EngineMeasures, ATestWithoutBeatsHasNoHeartRate) {
  TErgoManager& e = startEngine(makeProtocol(treadmill, 0, {{rest, 10}}));
  feed(5);
  for (double t : {1.0, 2.0, 3.0, 4.0}) beat(t, 60);
  e.startProtocol("20240102030405");
  // Detected after the start, it began before it.
  TBeat straddling =
      detected(e.signal.get(), e.signal->getDuration() - 0.1, e.signal->getDuration() + 0.1, true);
  e.beatDetected(e.detector.get(), &straddling);
  feed(10);
  e.finishProtocol();
  EXPECT_EQ(study.beatList->getCount(), 0);
  EXPECT_EQ(stageValues("BPM_PER_STAGE"), (std::vector<double>{0}));
  EXPECT_EQ(singleValue("MAX_BPM"), 0.0);
}

// The synthetic ECG's beat as the averager holds it: 0.8 s with the R peak at 0.3 s, in
// counts of 10 bits over +-2 mV, its own mean removed, with `st` mV added from 40 ms after
// the R peak to the end of the T wave.
Vector syntheticAveragedBeat(double st) {
  const SyntheticEcg ecg(1, SyntheticEcg::Options{.rr = 1.0, .firstBeat = 1.0});
  Vector beat(200);
  double sum = 0;
  for (int i = 0; i < 200; ++i) {
    const double t = (i - 75) / 250.0;
    const double rise = 1.0 / (1.0 + std::exp(-(t - 0.04) / 0.004));
    const double fall = 1.0 / (1.0 + std::exp((t - 0.40) / 0.02));
    beat[i] = (ecg.millivolts(0, 1.0 + t) + st * rise * fall) * 256;
    sum += beat[i];
  }
  for (int i = 0; i < 200; ++i) beat[i] -= sum / 200;
  return beat;
}

TEST_F(EngineMeasures, STIsMeasuredAtJPlus80FromThePQJunctionOfAllLeads) {
  TErgoManager& e = startEngine(makeProtocol(treadmill, 0, {{rest, 60}}));
  EXPECT_EQ(e.getSTMeasureOffsetMs(), 80);
  const double mmPerCount = 10 * 4.0 / 1024;
  // Lead 1 has no signal: it neither moves the points nor gets a value.
  const std::vector<Vector> beats = {syntheticAveragedBeat(0.2), Vector(200), syntheticAveragedBeat(-0.15)};
  const auto points = e.findSTPoints(beats, 1.0);
  ASSERT_TRUE(points);
  EXPECT_LT(points->pq, 75);
  EXPECT_GT(points->j, 75);
  EXPECT_EQ(points->st, points->j + 20);
  for (const auto& [lead, elevation] : {std::pair{0, 0.2}, std::pair{2, -0.15}}) {
    const TErgoManager::STMeasure st = e.measureST(beats[lead], *points);
    ASSERT_TRUE(st.level && st.slope) << lead;
    EXPECT_NEAR(*st.level, elevation * 10, 0.3) << lead;
    const Vector& b = beats[lead];
    const auto mean3 = [&b](int i) { return (b[i - 1] + b[i] + b[i + 1]) / 3; };
    EXPECT_DOUBLE_EQ(*st.level, (mean3(points->st) - mean3(points->pq)) * mmPerCount);
    EXPECT_DOUBLE_EQ(*st.slope, (mean3(points->st) - mean3(points->j)) * mmPerCount / 0.08);
  }
  const TErgoManager::STMeasure flat = e.measureST(beats[1], *points);
  EXPECT_FALSE(flat.level || flat.slope);
  EXPECT_FALSE(e.findSTPoints({Vector(200), Vector(200)}, 1.0));

  // The technician's calipers move the points found, and the points last measured with them.
  e.stPoints = points;
  e.moveSTCaliper(0, 1);
  e.moveSTCaliper(2, -5);
  EXPECT_EQ(e.getSTMeasureOffsetMs(), 60);
  const auto moved = e.findSTPoints(beats, 1.0);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->pq, points->pq + 1);
  EXPECT_EQ(moved->j, points->j);
  EXPECT_EQ(moved->st, points->st - 5);
  EXPECT_EQ(e.stPoints->pq, moved->pq);
  EXPECT_EQ(e.stPoints->st, moved->st);
  // A J caliper at or after the ST point gives a level without a slope.
  e.moveSTCaliper(1, 15);
  const TErgoManager::STMeasure noSlope = e.measureST(beats[0], *e.findSTPoints(beats, 1.0));
  EXPECT_TRUE(noSlope.level);
  EXPECT_FALSE(noSlope.slope);
}

TEST_F(EngineMeasures, STPointAtJPlus60WhenChosen) {
  db->setConfigString("process/STPoint", "60");
  TErgoManager& e = startEngine(makeProtocol(treadmill, 0, {{rest, 60}}));
  EXPECT_EQ(e.getSTMeasureOffsetMs(), 60);
  const auto points = e.findSTPoints({syntheticAveragedBeat(0.0)}, 1.0);
  ASSERT_TRUE(points);
  EXPECT_EQ(points->st, points->j + 15);
}

TEST(STSmoother, MeanOfTheLastThreeValuesTheNewOneIncluded) {
  TErgoManager::TAverager smoother(3);
  const double values[] = {3, 6, 9, 12, -30};
  const double means[] = {3, 4.5, 6, 9, -3};
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(smoother.add(values[i]), means[i]) << i;
}

}  // namespace
