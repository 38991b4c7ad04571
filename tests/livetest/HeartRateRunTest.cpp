// The stored heart rates of whole tests on MIT-BIH records held against the cardiologists'
// beat annotations of the same seconds: 60 times the annotated beats of a stage's last
// 10 s over the time from the beat before them to the last.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "MainThread.h"
#include "StressRun.h"
#include "TErgoStudy.h"
#include "TTrend.h"
#include "TValue.h"
#include "TValueArray.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "WfdbAnnotation.h"

namespace {

const std::filesystem::path mitdb = std::filesystem::path(ONDRELIX_ECG_DATA_DIR) / "mitdb";

std::vector<double> annotatedBeats(const std::string& record) {
  std::vector<double> times;
  for (const auto& a : readWfdbAnnotations(mitdb / (record + ".atr")))
    if (a.isBeat()) times.push_back(a.sample / 360.0);
  return times;
}

// The annotated rate of (end - 10, end]; 0 without two beats.
double annotatedRate(const std::vector<double>& beats, double end) {
  const auto last = std::upper_bound(beats.begin(), beats.end(), end);
  const auto first = std::upper_bound(beats.begin(), beats.end(), end - 10.0);
  if (first == beats.begin() || last - first < 1) return 0.0;
  return 60.0 * (last - first) / (*(last - 1) - *(first - 1));
}

bool within(double value, double reference) {
  return std::abs(value - reference) <= std::max(4.0, 0.06 * reference);
}

struct Record {
  const char* name;
  const char* rhythm;
};

class RecordRun : public ::testing::Test {
 protected:
  RecordRun() { setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1); }
  ~RecordRun() override { unsetenv("XDG_CONFIG_HOME"); }
  TempDir temp;
};

class HeartRateRun : public RecordRun, public ::testing::WithParamInterface<Record> {};

// Five minutes in two stages with a blood pressure; 119 holds a stretch of ventricular
// bigeminy, 208 couplets and runs of ventricular beats.
TEST_P(HeartRateRun, StageRatesTrendAndLastBeatsAreTheHearts) {
  Watchdog watchdog(120s, "heart-rate run");
  StressRunOptions options;
  options.recording = mitdb / GetParam().name;
  options.protocol = "Bruce";
  options.data = temp / "data";
  options.keys = {{'N', 150}};
  options.pressures = {{143, 85, 200}};
  options.finishAt = 300;
  const StressRunReport report = runStressTest(options);
  const double t0 = report.recordingStart / 250.0;
  const std::vector<double> beats = annotatedBeats(GetParam().name);

  TVclErgoDatabase db(temp / "data", temp / "data" / "DB.ini");
  TErgoStudy* study = db.openStudy(report.studyId);
  ASSERT_NE(study, nullptr);
  const auto stageValues = [study](const char* name) {
    return static_cast<TValueArray*>(study->resultSet->getResult(name))->values;
  };
  const std::vector<double> rates = stageValues("BPM_PER_STAGE");
  ASSERT_EQ(rates.size(), 2u);
  double end = t0, highest = 0.0;
  for (int i = 0; i < 2; ++i) {
    end += study->protocol->getStage(i)->getDuration();
    const double annotated = annotatedRate(beats, end);
    highest = std::max(highest, annotated);
    EXPECT_PRED2(within, rates[i], annotated) << "stage " << i + 1;
  }
  const double maxRate = static_cast<TValue*>(study->resultSet->getResult("MAX_BPM"))->value;
  EXPECT_PRED2(within, maxRate, highest);
  // The double product is the printed rate times the printed pressure.
  EXPECT_EQ(stageValues("DP_PER_STAGE")[1], rates[1] * 143);

  const auto* trend = static_cast<TTrend*>(study->resultSet->getResult("BPM_TREND"));
  int counted = 0, close = 0;
  for (int i = 0; i < trend->getCount(); ++i) {
    const double at = trend->getTime(i) + t0;
    if (at < 20) continue;
    ++counted;
    close += within(trend->getValue(i), annotatedRate(beats, at));
  }
  EXPECT_GE(close, 0.85 * counted) << close << " of " << counted;

  // The record's two leads fill the first two channels; the others have no signal and
  // measure no ST, which the tables print "-".
  const auto points = [study](const char* name) {
    return static_cast<TTrend*>(study->resultSet->getResult(name))->getCount();
  };
  EXPECT_GT(points("STLEVEL_TREND(1)"), 0);
  EXPECT_EQ(points("STLEVEL_TREND(2)"), 0);

  // The beats of the last seconds are detected too.
  TBeat last;
  ASSERT_TRUE(study->beatList->getLast(last));
  const auto lastAnnotated = std::upper_bound(beats.begin(), beats.end(), 300.0) - 1;
  EXPECT_NEAR(last.getMeasure(0, TBeat::fiducialTime) + t0, *lastAnnotated, 0.15);
  db.closeStudy(study);
}

INSTANTIATE_TEST_SUITE_P(MitBih, HeartRateRun,
                         ::testing::Values(Record{"119", "bigeminy"}, Record{"208", "couplets"}),
                         [](const auto& info) { return std::string(info.param.rhythm); });

// Both records begin with detections that are no beats (208 at 0.35 s, between beats
// 0.45 s apart) or lie 0.1 s before the beat (119): the rate of the test's first 10 s is
// that of the annotated beats seen since its start, never above it.
TEST_F(RecordRun, TheFirstSecondsShowNoRateAboveTheBeatsSeen) {
  Watchdog watchdog(60s, "first seconds");
  for (const char* record : {"119", "208"}) {
    StressRunOptions options;
    options.recording = mitdb / record;
    options.protocol = "Bruce";
    options.data = temp / record;
    options.finishAt = 30;
    const StressRunReport report = runStressTest(options);
    const double t0 = report.recordingStart / 250.0;
    const std::vector<double> beats = annotatedBeats(record);

    TVclErgoDatabase db(options.data, options.data / "DB.ini");
    TErgoStudy* study = db.openStudy(report.studyId);
    ASSERT_NE(study, nullptr);
    const auto* trend = static_cast<TTrend*>(study->resultSet->getResult("BPM_TREND"));
    int shown = 0;
    const auto first = std::upper_bound(beats.begin(), beats.end(), t0);
    for (int i = 0; i < trend->getCount() && trend->getTime(i) < 10; ++i, ++shown) {
      // A point is timed at its beat's start: the beat is the next annotated one.
      const double at = trend->getTime(i) + t0;
      const auto end = std::upper_bound(first, beats.end(), at) + 1;
      if (end - first < 2) {
        ADD_FAILURE() << record << ": a rate at " << at << " s with one beat seen";
        continue;
      }
      const double seen = 60.0 * (end - first - 1) / (*(end - 1) - *first);
      EXPECT_LE(trend->getValue(i), seen + std::max(4.0, 0.06 * seen)) << record << " at " << at;
    }
    EXPECT_GE(shown, 5) << record;
    db.closeStudy(study);
  }
}

// MIT-BIH 105 ends its 20th minute in noise that the detector takes for beats, some of
// them closer to a beat than a heartbeat can follow: the recovery stage ending there
// keeps the heart's rate.
TEST_F(RecordRun, NoiseTakenForBeatsDoesNotLiftTheStageRate) {
  Watchdog watchdog(180s, "noisy run");
  StressRunOptions options;
  options.recording = mitdb / "105";
  options.protocol = "Bruce";
  options.data = temp / "data";
  options.keys = {{'N', 150}, {'R', 1050}};
  options.finishAt = 1200;
  const StressRunReport report = runStressTest(options);
  const std::vector<double> beats = annotatedBeats("105");

  TVclErgoDatabase db(temp / "data", temp / "data" / "DB.ini");
  TErgoStudy* study = db.openStudy(report.studyId);
  ASSERT_NE(study, nullptr);
  const std::vector<double> rates =
      static_cast<TValueArray*>(study->resultSet->getResult("BPM_PER_STAGE"))->values;
  double end = report.recordingStart / 250.0;
  for (int i = 0; i < study->protocol->getStageCount(); ++i)
    end += study->protocol->getStage(i)->getDuration();
  ASSERT_NEAR(end, 1200.0, 1.0);
  EXPECT_PRED2(within, rates.back(), annotatedRate(beats, end));
  db.closeStudy(study);
}

}  // namespace
