// The test engine's measures: METS, predicted heart rates, the heart-rate, METS and
// blood-pressure trends, per-stage values and maxima, and the two ST methods on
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

TEST_F(EngineMeasures, HeartRateTrendAndSmoothedStageRate) {
  TErgoManager& e = running(makeProtocol(treadmill, 0, {{exercise, 60, 4, 10}, {recovery, 60}}));
  feed(2);
  beat(1.0, 100);
  EXPECT_DOUBLE_EQ(e.stageHeartRate, 20.0);
  beat(1.6, 100);
  EXPECT_DOUBLE_EQ(e.stageHeartRate, 36.0);
  beat(1.2, 0);           // adds a METS point only
  beat(1.8, 100, false);  // written, not measured
  beat(1.7, 100);
  EXPECT_DOUBLE_EQ(e.stageHeartRate, 48.8);
  EXPECT_EQ(trendValues("BPM_TREND"), (std::vector<double>{100, 100, 100}));
  EXPECT_EQ(trendTimes("BPM_TREND"), (std::vector<double>{1.0, 1.6, 1.7}));
  EXPECT_EQ(trendValues("METS_TREND").size(), 4u);
  EXPECT_NEAR(trendValues("METS_TREND")[0], 22.1666667 / 3.5, 1e-6);
  EXPECT_EQ(e.stageBeatCount, 4);
  EXPECT_EQ(beats->getCount(), 5);
  EXPECT_EQ(log.beats.size(), 4u);

  e.nextStage();
  EXPECT_EQ(stageValues("BPM_PER_STAGE"), (std::vector<double>{48}));
  EXPECT_EQ(e.stageHeartRate, 0.0);
  EXPECT_EQ(e.stageBeatCount, 0);
}

TEST_F(EngineMeasures, BloodPressuresMakeTrendsStageMaximaAndDoubleProduct) {
  TErgoManager& e = startEngine(makeProtocol(treadmill, 0, {{exercise, 60, 6}, {exercise, 60, 8}}));
  e.addBloodPressure(200, 120);  // before the protocol: ignored
  e.startProtocol("20240102030405");
  feed(2);
  beat(1.0, 100);
  e.addBloodPressure(130, 85);
  feed(1);
  e.addBloodPressure(125, 90);
  EXPECT_EQ(trendValues("SYS_BP_TREND"), (std::vector<double>{130, 125}));
  EXPECT_EQ(trendValues("DIA_BP_TREND"), (std::vector<double>{85, 90}));
  EXPECT_EQ(trendTimes("SYS_BP_TREND"), (std::vector<double>{2.0, 3.0}));
  EXPECT_EQ(trendValues("DP_TREND"), (std::vector<double>{20 * 130.0, 20 * 125.0}));
  EXPECT_EQ(e.stageMaxSystolic, 130);
  EXPECT_EQ(e.stageMaxDiastolic, 90);

  beat(2.0, 100);
  e.addBloodPressure(180.7, 95.9);
  e.finishProtocol();  // a single stage: its values are the maxima
  EXPECT_EQ(stageValues("SYS_BP_PER_STAGE"), (std::vector<double>{180}));
  EXPECT_EQ(stageValues("DIA_BP_PER_STAGE"), (std::vector<double>{95}));
  EXPECT_EQ(stageValues("BPM_PER_STAGE"), (std::vector<double>{36}));
  EXPECT_DOUBLE_EQ(stageValues("DP_PER_STAGE")[0], 36 * 180.7);
  EXPECT_EQ(singleValue("MAX_SYS_BP"), 180);
  EXPECT_EQ(singleValue("MAX_DIA_BP"), 95);
  EXPECT_EQ(singleValue("MAX_BPM"), 36);
  EXPECT_DOUBLE_EQ(singleValue("MAX_DP"), 36 * 180.7);
  EXPECT_NEAR(singleValue("MAX_METS"), 23.5 / 3.5, 1e-9);
  EXPECT_NEAR(singleValue("MAX_VO2"), 23.5, 1e-9);
}

TEST_F(EngineMeasures, MaximaTakeTheLargestStageValues) {
  TErgoManager& e = running(makeProtocol(treadmill, 0, {{rest, 60}, {exercise, 60, 6}, {recovery, 60, 1}}));
  feed(1);
  e.addBloodPressure(120, 80);
  e.nextStage();
  beat(0.5, 120);
  e.addBloodPressure(170, 75);
  e.nextStage();
  e.addBloodPressure(140, 85);
  e.finishProtocol();
  EXPECT_EQ(stageValues("SYS_BP_PER_STAGE"), (std::vector<double>{120, 170, 140}));
  EXPECT_EQ(singleValue("MAX_SYS_BP"), 170);
  EXPECT_EQ(singleValue("MAX_DIA_BP"), 85);
  EXPECT_EQ(singleValue("MAX_BPM"), 24);
  EXPECT_NEAR(singleValue("MAX_METS"), 23.5 / 3.5, 1e-9);
  EXPECT_DOUBLE_EQ(singleValue("MAX_DP"), 24 * 170.0);
}

// An averaged beat of zeros with the given counts at indices.
Vector averagedBeat(std::initializer_list<std::pair<int, double>> values) {
  Vector beat(200);
  for (const auto& [index, value] : values) beat[index] = value;
  return beat;
}

TEST_F(EngineMeasures, FixedPointsMeasureLevelAndSlope) {
  TErgoManager& e = startEngine(makeProtocol(treadmill, 0, {{rest, 60}}));
  EXPECT_EQ(e.stIsoOffset, -12);
  EXPECT_EQ(e.stJOffset, 10);
  EXPECT_EQ(e.stPointOffset, 30);
  EXPECT_EQ(e.getSTMeasureOffsetMs(), 80);
  const Vector beat = averagedBeat({{75 - 12, 10}, {75 + 10, 14}, {75 + 30, 30}});
  const double mmPerCount = 10 * 4.0 / 1024;
  TErgoManager::STMeasure st = e.measureFixedST(beat);
  ASSERT_TRUE(st.level && st.slope);
  EXPECT_DOUBLE_EQ(*st.level, 20 * mmPerCount);  // 0.78 mm
  EXPECT_DOUBLE_EQ(*st.slope, 16 * mmPerCount / 0.08);

  struct Case {
    int iso, j, point;
    bool level, slope;
  };
  const Case cases[] = {
      {-12, 30, 30, true, false},    // J at the ST point: no slope
      {-12, 40, 30, true, false},    // J after it
      {-76, 10, 30, false, false},   // isoelectric point before the beat: nothing
      {-12, 10, 125, false, false},  // ST point after it
      {-12, -80, 30, false, false},  // J point before it
      {-75, 124, 124, true, false},  // the first and last samples of the beat
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.iso) + " " + std::to_string(c.j) + " " + std::to_string(c.point));
    e.stIsoOffset = c.iso;
    e.stJOffset = c.j;
    e.stPointOffset = c.point;
    st = e.measureFixedST(beat);
    EXPECT_EQ(st.level.has_value(), c.level);
    EXPECT_EQ(st.slope.has_value(), c.slope);
  }
  e.stJOffset = 11;
  e.stPointOffset = 30;
  EXPECT_EQ(e.getSTMeasureOffsetMs(), 76);
}

// The synthetic ECG's beat as the averager holds it: 0.8 s with the R peak at 0.3 s, in
// counts of 10 bits over +-2 mV, its own mean removed, with `st` mV added from the J
// point to the end of the T wave.
Vector syntheticAveragedBeat(double st) {
  const SyntheticEcg ecg(1, SyntheticEcg::Options{.rr = 1.0, .firstBeat = 1.0});
  Vector beat(200);
  double sum = 0;
  for (int i = 0; i < 200; ++i) {
    const double t = (i - 75) / 250.0;
    const double rise = 1.0 / (1.0 + std::exp(-(t - 0.05) / 0.004));
    const double fall = 1.0 / (1.0 + std::exp((t - 0.40) / 0.02));
    beat[i] = (ecg.millivolts(0, 1.0 + t) + st * rise * fall) * 256;
    sum += beat[i];
  }
  for (int i = 0; i < 200; ++i) beat[i] -= sum / 200;
  return beat;
}

TEST_F(EngineMeasures, DelineatedPointsMeasureTheSTSegment) {
  TErgoManager& e = startEngine(makeProtocol(treadmill, 0, {{rest, 60}}));
  const double mmPerCount = 10 * 4.0 / 1024;
  for (double elevation : {0.0, 0.2, -0.15}) {
    SCOPED_TRACE(elevation);
    const Vector beat = syntheticAveragedBeat(elevation);
    const TErgoManager::STMeasure st = e.measureDelineatedST(beat, 1.0);
    const TBeatDelineator::Points& points = e.delineator->getPoints();
    ASSERT_GT(points.qrsOnset, 0);
    ASSERT_GT(points.qrsEnd, points.qrsOnset);
    const int iso = points.pEnd ? (points.pEnd + points.qrsOnset) / 2 : points.qrsOnset - 3;
    const int j = points.qrsEnd;
    ASSERT_TRUE(st.level && st.slope);
    EXPECT_DOUBLE_EQ(*st.level, (beat[j + 3] - beat[iso]) * mmPerCount);
    EXPECT_DOUBLE_EQ(*st.slope, (beat[j + 20] - beat[j + 3]) * mmPerCount / 0.068);
    EXPECT_NEAR(*st.level, elevation * 10, 0.6);
  }
  const TErgoManager::STMeasure flat = e.measureDelineatedST(Vector(200), 1.0);
  EXPECT_FALSE(flat.level);
  EXPECT_FALSE(flat.slope);
}

TEST(STSmoother, MeanOfTheLastThreeValuesTheNewOneIncluded) {
  TErgoManager::TAverager smoother(3);
  const double values[] = {3, 6, 9, 12, -30};
  const double means[] = {3, 4.5, 6, 9, -3};
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(smoother.add(values[i]), means[i]) << i;
}

}  // namespace
