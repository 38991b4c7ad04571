#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "AnalysisTestSupport.h"
#include "TBigeminyAnalysis.h"
#include "TTrigeminyAnalysis.h"

using namespace analysistest;

namespace {

struct PatternCase {
  const char* prefix;   // "BIGEMINY" or "TRIGEMINY"
  const char* symbols;  // beat k at time k s, 0.25 s long
  std::vector<Span> episodes;
};

std::unique_ptr<TErgoAnalysis> makeAnalysis(const std::string& prefix) {
  if (prefix == "BIGEMINY") return std::make_unique<TBigeminyAnalysis>();
  return std::make_unique<TTrigeminyAnalysis>();
}

class PatternSequences : public testing::TestWithParam<PatternCase> {};

TEST_P(PatternSequences, RecordEpisodesWhenThePatternBreaks) {
  const PatternCase& c = GetParam();
  SymbolClasses files;
  const std::unique_ptr<TErgoAnalysis> analysis = makeAnalysis(c.prefix);
  files.feed(*analysis, files.beatsOf(c.symbols));

  const std::string prefix = c.prefix;
  EXPECT_EQ(spans(events(*analysis, prefix + "_EVENTS")), c.episodes);
  EXPECT_EQ(value(*analysis, prefix + "_COUNT"), c.episodes.size());
  EXPECT_EQ(groupSum(*analysis, prefix + "_COUNT_PER_HOUR"), c.episodes.size());
}

INSTANTIATE_TEST_SUITE_P(Bigeminy, PatternSequences,
                         testing::Values(
                             // Starts at the first V (1 - 0.25), closed by the sixth beat at its own time.
                             PatternCase{"BIGEMINY", "NVNVNN", {{0.75, 4.25, 0}}},
                             // The X in state 6 closes at the last V seen in state 5.
                             PatternCase{"BIGEMINY", "NVNVNVNVNVX", {{0.75, 8.25, 0}}},
                             PatternCase{"BIGEMINY", "NVNVX", {}}, PatternCase{"BIGEMINY", "NVNVN", {}},
                             PatternCase{"BIGEMINY", "NVNVNVNX", {{0.75, 6.25, 0}}},
                             // After a close the next episode builds up at once.
                             PatternCase{"BIGEMINY", "NVNVNNVNVNN", {{0.75, 4.25, 0}, {5.75, 4.25, 0}}},
                             // Beats without a normal or ventricular class are X.
                             PatternCase{"BIGEMINY", "NVNVNU", {{0.75, 4.25, 0}}},
                             PatternCase{"BIGEMINY", "NVNSNVNVNN", {{4.75, 4.25, 0}}},
                             PatternCase{"BIGEMINY", "NVN?NVNVN?", {{4.75, 4.25, 0}}}));

INSTANTIATE_TEST_SUITE_P(Trigeminy, PatternSequences,
                         testing::Values(
                             // Starts two durations before the first V (2 - 0.5).
                             PatternCase{"TRIGEMINY", "NNVNNVNX", {{1.5, 5.5, 0}}},
                             PatternCase{"TRIGEMINY", "NNVNNN", {}}, PatternCase{"TRIGEMINY", "NNVNNVN", {}},
                             PatternCase{"TRIGEMINY", "NNVNNVNNVNX", {{1.5, 8.5, 0}}},
                             // Closed in state 8 and in state 9 at the last time stored in state 7.
                             PatternCase{"TRIGEMINY", "NNVNNVNNN", {{1.5, 5.5, 0}}},
                             PatternCase{"TRIGEMINY", "NNVNNVNNVV", {{1.5, 5.5, 0}}},
                             PatternCase{"TRIGEMINY", "NNVNNVNXNNVNNVNX", {{1.5, 5.5, 0}, {9.5, 5.5, 0}}},
                             PatternCase{"TRIGEMINY", "NXVNNVNNVNX", {{4.5, 5.5, 0}}}));

TEST(TPatternAnalysis, ResultsAreNamedAndGroupedByEpisodeStart) {
  SymbolClasses files;
  TBigeminyAnalysis bigeminy;
  TTrigeminyAnalysis trigeminy;
  std::vector<TBeat> beats = files.beatsOf("NVNVNN");
  for (TBeat& beat : beats) beat.time += 3599;  // the first V starts at 3599.75 s
  files.feed(bigeminy, beats);
  files.feed(trigeminy, beats);

  EXPECT_EQ(group(bigeminy, "BIGEMINY_COUNT_PER_HOUR", 0), 1);
  EXPECT_EQ(result<TGroupTrend>(bigeminy, "BIGEMINY_COUNT_PER_HOUR").getCount(), 24);
  EXPECT_EQ(result<TEventList>(bigeminy, "BIGEMINY_EVENTS").description, "Bigeminismos");
  EXPECT_EQ(events(bigeminy, "BIGEMINY_EVENTS")[0].description, "Bigeminismos");
  EXPECT_EQ(result<TValue>(bigeminy, "BIGEMINY_COUNT").description, "Cantidad total de bigeminismos");
  EXPECT_EQ(result<TGroupTrend>(trigeminy, "TRIGEMINY_COUNT_PER_HOUR").description,
            "Cantidad total de trigeminismos por hora");
  EXPECT_EQ(result<TEventList>(trigeminy, "TRIGEMINY_EVENTS").description, "Trigeminismos");
}

TEST(TPatternAnalysis, ResetStartsFromTheFirstState) {
  SymbolClasses files;
  TBigeminyAnalysis analysis;
  files.feed(analysis, files.beatsOf("NVNVNVNVNN"));
  // Left in state 1 by the run above; after the reset the V cannot continue it.
  files.feed(analysis, files.beatsOf("VNVNN"));

  EXPECT_TRUE(events(analysis, "BIGEMINY_EVENTS").empty());
  EXPECT_EQ(value(analysis, "BIGEMINY_COUNT"), 0);
}

}  // namespace
