#include "TPauseAnalysis.h"

#include <gtest/gtest.h>

#include "AnalysisTestSupport.h"

using namespace analysistest;

namespace {

// A beat at `time` whose first-lead fiducial point is 0.1 s later, with the RR given
// (none when negative).
TBeat beatWithRR(TSignal* signal, double time, double rr) {
  TBeat beat(0, signal);
  beat.time = time;
  beat.setMeasure(0, TBeat::fiducialTime, time + 0.1);
  beat.setMeasure(1, TBeat::fiducialTime, time + 0.3);
  if (rr >= 0) beat.setGlobalValue(TBeat::rrInterval, rr);
  return beat;
}

TEST(TPauseAnalysis, RecordsIntervalsLongerThanTheThreshold) {
  SymbolClasses files;
  TPauseAnalysis analysis(2.0);
  // Absent, at the threshold, just over it, and a long one in the second hour.
  files.feed(analysis, {beatWithRR(&files.signal, 1, -1), beatWithRR(&files.signal, 3, 2.0),
                        beatWithRR(&files.signal, 5.01, 2.01), beatWithRR(&files.signal, 3601, 3.5)});

  EXPECT_EQ(value(analysis, "PAUSE_COUNT"), 2);
  const std::vector<Span> pauses = spans(events(analysis, "PAUSE_EVENTS"));
  ASSERT_EQ(pauses.size(), 2u);
  EXPECT_NEAR(pauses[0].start, 5.11 - 2.01, 1e-12);
  EXPECT_EQ(pauses[0].duration, 2.01);
  EXPECT_EQ(pauses[0].value, 2.01);
  EXPECT_NEAR(pauses[1].start, 3601.1 - 3.5, 1e-9);
  EXPECT_EQ(group(analysis, "PAUSE_COUNT_PER_HOUR", 0), 1);
  EXPECT_EQ(group(analysis, "PAUSE_COUNT_PER_HOUR", 1), 1);
  EXPECT_EQ(events(analysis, "PAUSE_EVENTS")[0].description, "Pausas");

  files.feed(analysis, {beatWithRR(&files.signal, 1, 1.0)});
  EXPECT_EQ(value(analysis, "PAUSE_COUNT"), 0);
  EXPECT_TRUE(events(analysis, "PAUSE_EVENTS").empty());
  EXPECT_EQ(groupSum(analysis, "PAUSE_COUNT_PER_HOUR"), 0);
}

}  // namespace
