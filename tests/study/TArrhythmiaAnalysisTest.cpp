/*
 * Checks how slow and fast heart rate episodes are found with limits of 60 and 120 bpm. Each table
 * row lists the rates of beats one second apart; they are turned into beats, fed through the
 * analysis, and compared with the expected episode spans and the hourly sums. An episode is
 * recorded only when a later beat ends it and it has lasted at least five seconds. The last test
 * fixes which hour an episode belongs to.
 */
#include "TArrhythmiaAnalysis.h"

#include <gtest/gtest.h>

#include "AnalysisTestSupport.h"

using namespace analysistest;

namespace {

struct RateCase {
  std::vector<double> rates;  // bpm of beats 1 s apart from `first`; negative: absent
  std::vector<Span> brady;
  std::vector<Span> tachy;
  double first = 0;
};

std::vector<TBeat> beatsWithRates(TSignal* signal, const RateCase& c) {
  std::vector<TBeat> beats;
  for (size_t k = 0; k < c.rates.size(); ++k) {
    TBeat beat(static_cast<int>(k), signal);
    beat.time = c.first + static_cast<double>(k);
    // A negative rate leaves the value unset, so the analysis meets a beat without a heart rate,
    // which differs from a stored rate of 0.
    if (c.rates[k] >= 0) beat.setGlobalValue(TBeat::heartRate, c.rates[k]);
    beats.push_back(beat);
  }
  return beats;
}

class RateSequences : public testing::TestWithParam<RateCase> {};

TEST_P(RateSequences, RecordEpisodesOfAtLeastFiveSeconds) {
  const RateCase& c = GetParam();
  SymbolClasses files;
  TArrhythmiaAnalysis analysis(60, 120);
  files.feed(analysis, beatsWithRates(&files.signal, c));

  EXPECT_EQ(spans(events(analysis, "BRADY_EVENTS")), c.brady);
  EXPECT_EQ(spans(events(analysis, "TACHY_EVENTS")), c.tachy);
  EXPECT_EQ(groupSum(analysis, "BRADY_COUNT_PER_HOUR"), c.brady.size());
  EXPECT_EQ(groupSum(analysis, "TACHY_COUNT_PER_HOUR"), c.tachy.size());
  double bradyBeats = 0, tachyBeats = 0;
  // An episode's value is its number of beats, so the hourly beat counts must add up to these
  // values; beats of episodes that were too short are left out.
  for (const Span& s : c.brady) bradyBeats += s.value;
  for (const Span& s : c.tachy) tachyBeats += s.value;
  EXPECT_EQ(groupSum(analysis, "BRADY_BEAT_COUNT_PER_HOUR"), bradyBeats);
  EXPECT_EQ(groupSum(analysis, "TACHY_BEAT_COUNT_PER_HOUR"), tachyBeats);
}

// The duration runs from the first beat of the episode to the beat that ends it. Five beats of 55
// followed by 70 last from 0 to 5 s and are kept; four last 4 s and are dropped. In the row with
// -1, the absent rate ends the first episode at 6 s, and the second, from 7 to 11 s, is too short.
INSTANTIATE_TEST_SUITE_P(
    Table, RateSequences,
    testing::Values(RateCase{{55, 55, 55, 55, 55, 55, 70}, {{0, 6, 6}}, {}},
                    RateCase{{55, 55, 55, 55, 70}, {}, {}},
                    RateCase{{55, 55, 55, 55, 55, 70}, {{0, 5, 5}}, {}},
                    // A rate equal to a limit is normal.
                    RateCase{{60, 60, 60, 60, 60, 60, 70}, {}, {}},
                    RateCase{{55, 55, 55, 55, 55, 60, 55}, {{0, 5, 5}}, {}},
                    RateCase{{120, 120, 120, 120, 120, 120, 100}, {}, {}},
                    RateCase{{130, 130, 130, 130, 130, 120}, {}, {{0, 5, 5}}},
                    // The beat that ends an episode starts the next one.
                    RateCase{
                        {55, 55, 55, 55, 55, 55, 130, 130, 130, 130, 130, 130, 55}, {{0, 6, 6}}, {{6, 6, 6}}},
                    // A rate of 0 or none ends an episode and starts none.
                    RateCase{{130, 130, 130, 130, 130, 0, 130, 130}, {}, {{0, 5, 5}}},
                    RateCase{{50, 50, 50, 50, 50, 50, -1, 50, 50, 50, 50, 70}, {{0, 6, 6}}, {}},
                    // Open at the last beat: not recorded.
                    RateCase{{130, 130, 130, 130, 130, 130, 130}, {}, {}}));

TEST(TArrhythmiaAnalysis, EpisodesCountInTheHourOfTheirEndingBeat) {
  SymbolClasses files;
  TArrhythmiaAnalysis analysis(60, 120);
  // The slow beats lie at 3597 to 3602 s and the ending beat at 3603 s. All six therefore count in
  // hour 1, although three of them came before 3600 s.
  RateCase c{{55, 55, 55, 55, 55, 55, 70}, {}, {}, 3597};
  files.feed(analysis, beatsWithRates(&files.signal, c));

  EXPECT_EQ(spans(events(analysis, "BRADY_EVENTS")), (std::vector<Span>{{3597, 6, 6}}));
  EXPECT_EQ(group(analysis, "BRADY_COUNT_PER_HOUR", 1), 1);
  EXPECT_EQ(group(analysis, "BRADY_BEAT_COUNT_PER_HOUR", 1), 6);
  EXPECT_EQ(events(analysis, "BRADY_EVENTS")[0].description, "Eventos de bradicardia");
}

}  // namespace
