/*
 * Checks how beats of one abnormal type are counted and grouped into pairs and runs of three or
 * more. Symbol strings become beats, feed passes them through begin, processBeat and finish, and
 * the named results are read back as totals, event spans and hourly or minute groups. A run is
 * recorded when a later beat of another kind ends it, so every sequence that expects a pair or run
 * continues past it.
 */
#include "TAbnormalBeatAnalysis.h"

#include <gtest/gtest.h>

#include "AnalysisTestSupport.h"
#include "TEvent.h"

using namespace analysistest;

namespace {

struct AbnormalCase {
  const char* symbols;  // beat k at time k s
  // Selects the beats to count: 1 matches the V symbols and 3 the S symbols. It is not a class id,
  // since V beats have id 2.
  int type;
  double total;
  std::vector<Span> pairs;
  std::vector<Span> runs;
  double eventsPerMinute;  // runs of any length that ended
};

class AbnormalSequences : public testing::TestWithParam<AbnormalCase> {};

TEST_P(AbnormalSequences, CountBeatsPairsAndRuns) {
  const AbnormalCase& c = GetParam();
  SymbolClasses files;
  TAbnormalBeatAnalysis analysis(c.type);
  files.feed(analysis, files.beatsOf(c.symbols));

  EXPECT_EQ(value(analysis, "TOTAL_COUNT"), c.total);
  // The groups add up to the total because these sequences lie within the first day.
  EXPECT_EQ(groupSum(analysis, "TOTAL_COUNT_PER_HOUR"), c.total);
  EXPECT_EQ(spans(events(analysis, "PAIR_EVENTS")), c.pairs);
  EXPECT_EQ(value(analysis, "PAIR_COUNT"), c.pairs.size());
  EXPECT_EQ(groupSum(analysis, "PAIR_COUNT_PER_HOUR"), c.pairs.size());
  EXPECT_EQ(spans(events(analysis, "RUN_EVENTS")), c.runs);
  EXPECT_EQ(value(analysis, "RUN_COUNT"), c.runs.size());
  EXPECT_EQ(groupSum(analysis, "RUN_COUNT_PER_HOUR"), c.runs.size());
  // Single beats count here as well as pairs and runs: NVN gives 1.
  EXPECT_EQ(groupSum(analysis, "EVENTS_PER_MINUTE"), c.eventsPerMinute);
}

// A span is start, duration and beat count, and the duration reaches to the beat that ends the
// run. In NVVN the pair starts at 1 s and the N at 3 s ends it, giving {1, 2, 2}. In VVNVVVNV the
// last V is still open, so it adds to the total of 6 but not to the 2 ended events.
INSTANTIATE_TEST_SUITE_P(
    Table, AbnormalSequences,
    testing::Values(
        AbnormalCase{"NVN", 1, 1, {}, {}, 1}, AbnormalCase{"NVVN", 1, 2, {{1, 2, 2}}, {}, 1},
        AbnormalCase{"NVVVVN", 1, 4, {}, {{1, 4, 4}}, 1},
        // A run open at the last beat counts only in the totals.
        AbnormalCase{"NNVVV", 1, 3, {}, {}, 0}, AbnormalCase{"VVNVVVNV", 1, 6, {{0, 2, 2}}, {{3, 3, 3}}, 2},
        // Unclassified, unlabelled, unknown and other-type beats end a run.
        AbnormalCase{"NVVXVVUVV?VVON", 1, 8, {{1, 2, 2}, {4, 2, 2}, {7, 2, 2}, {10, 2, 2}}, {}, 4},
        // For supraventricular beats a ventricular beat ends a run.
        AbnormalCase{"NSSVSSSN", 3, 5, {{1, 2, 2}}, {{4, 3, 3}}, 2}, AbnormalCase{"NNNN", 1, 0, {}, {}, 0}));

TEST(TAbnormalBeatAnalysis, LongestRunKeepsTheFirstOfEqualLengths) {
  SymbolClasses files;
  TAbnormalBeatAnalysis analysis(1);
  // The runs have 3, 5 and 5 beats, starting at 1, 5 and 11 s. The last one only equals the
  // longest, so the one at 5 s stays.
  files.feed(analysis, files.beatsOf("NVVVNVVVVVNVVVVVN"));

  const TEvent& maxRun = result<TEvent>(analysis, "MAX_RUN");
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((Span{maxRun.start, maxRun.duration, maxRun.value}), (Span{5, 5, 5}));
  EXPECT_EQ(value(analysis, "RUN_COUNT"), 3);
  EXPECT_EQ(events(analysis, "RUN_EVENTS")[0].description, "Eventos de taquicardia");
}

TEST(TAbnormalBeatAnalysis, GroupsByTimeOfRunStartAndDropsRunsAfterADay) {
  SymbolClasses files;
  TAbnormalBeatAnalysis analysis(1);
  // Beats every 40 s: the pair starts at 3560 s (hour 0, minute 59) and ends in hour 1;
  // the run starts a day after the recording start.
  std::vector<TBeat> beats = files.beatsOf("NVVNNVVVN", 40.0);
  beats[0].time = 3520;
  beats[1].time = 3560;
  beats[2].time = 3600;
  beats[3].time = 3640;
  // Beat 4 is a normal beat at 86360 s, and the run begins with beat 5 at 86400 s, one past the
  // last of the 24 hours and 1440 minutes.
  for (int k = 4; k < 9; ++k) beats[k].time = 86360 + 40 * (k - 4);
  files.feed(analysis, beats);

  EXPECT_EQ(group(analysis, "PAIR_COUNT_PER_HOUR", 0), 1);
  // Beats are grouped by their own time, so the pair is split over two hours here although it
  // counts as one pair in hour 0.
  EXPECT_EQ(group(analysis, "TOTAL_COUNT_PER_HOUR", 0), 1);
  EXPECT_EQ(group(analysis, "TOTAL_COUNT_PER_HOUR", 1), 1);
  EXPECT_EQ(group(analysis, "EVENTS_PER_MINUTE", 59), 1);
  EXPECT_EQ(groupSum(analysis, "EVENTS_PER_MINUTE"), 1);
  EXPECT_EQ(value(analysis, "TOTAL_COUNT"), 5);
  // The run is missing only from the groups; the plain count and the event list still hold it.
  EXPECT_EQ(value(analysis, "RUN_COUNT"), 1);
  EXPECT_EQ(groupSum(analysis, "RUN_COUNT_PER_HOUR"), 0);
  EXPECT_EQ(spans(events(analysis, "RUN_EVENTS")), (std::vector<Span>{{86400, 120, 3}}));
  EXPECT_EQ(result<TGroupTrend>(analysis, "EVENTS_PER_MINUTE").getCount(), 1440);
}

TEST(TAbnormalBeatAnalysis, ResetClearsTheResultsOfTheLastRun) {
  SymbolClasses files;
  TAbnormalBeatAnalysis analysis(1);
  files.feed(analysis, files.beatsOf("NVVVVN"));
  // Feeding again calls begin on the same analysis, which must clear the earlier results. This run
  // is still open at the end, so even the longest run has to read 0.
  files.feed(analysis, files.beatsOf("NVV"));

  EXPECT_EQ(value(analysis, "TOTAL_COUNT"), 2);
  EXPECT_EQ(value(analysis, "RUN_COUNT"), 0);
  EXPECT_TRUE(events(analysis, "RUN_EVENTS").empty());
  EXPECT_EQ(result<TEvent>(analysis, "MAX_RUN").value, 0);
  EXPECT_EQ(groupSum(analysis, "TOTAL_COUNT_PER_HOUR"), 2);
}

}  // namespace
