// Which detections in doubt between two beats are kept: the steeper and likelier QRS, and of
// two nearly as likely the one the rhythm of the last beats places.
#include <gtest/gtest.h>

#include <vector>

#include "BeatsInDoubt.h"

namespace {

// Strings the pattern together: {0.55, 1.30} taken four times gives eight RRs, short and long in
// turn.
std::vector<double> repeated(const std::vector<double>& rrs, int times) {
  std::vector<double> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), rrs.begin(), rrs.end());
  return out;
}

TEST(BeatsInDoubt, KeepsTheQrsTheRankAndTheRhythmMakeLikeliest) {
  struct Case {
    const char* what;
    std::vector<double> recent;  // the last kept RRs, s
    double next;                 // the next sure beat, s after the last
    // Parallel lists, and `chosen` runs alongside them: entry i is one detection in doubt, in s
    // after the last sure beat, which the loop puts at 0.0.
    std::vector<double> times, ranks;
    // An upper limit, not a quota: the last case asks for two and expects one.
    std::size_t count;
    std::vector<bool> chosen;
  };
  // In the first case 1.30 splits the gap into RRs of 1.30 and 0.55, both among the recent ones;
  // 0.70 would leave 0.70 and 1.15, which are not, so its higher rank does not win.
  const Case cases[] = {
      {"bigeminy: the sinus beat after the pause, not a steeper-looking spike between",
       repeated({0.55, 1.30}, 4),
       1.85,
       {0.70, 1.30},
       {0.50, 0.45},
       1,
       {false, true}},
      {"regular rhythm, both placed alike: the higher rank",
       repeated({1.0}, 8),
       2.0,
       {0.95, 1.05},
       {0.40, 0.80},
       1,
       {false, true}},
      {"a much steeper QRS off the rhythm's time: the rank decides",
       repeated({1.0}, 8),
       2.0,
       {0.75, 1.0},
       {1.00, 0.30},
       1,
       {true, false}},
      {"two of three: the ones that keep the RRs even",
       repeated({0.8}, 8),
       2.4,
       {0.8, 1.2, 1.6},
       {0.50, 0.55, 0.50},
       2,
       {true, false, true}},
      {"none to keep", repeated({0.8}, 8), 1.2, {0.6}, {0.9}, 0, {false}},
      {"two asked for, but 0.2 s apart they are one QRS: the one the rhythm places",
       repeated({0.8}, 8),
       1.6,
       {0.6, 0.8},
       {0.35, 0.30},
       2,
       {false, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(BeatsInDoubt::choose(0.0, c.next, c.times, c.ranks, c.recent, c.count, 0.25), c.chosen);
  }
}

TEST(BeatsInDoubt, AnRRIsLikelyNearTheRecentOnesAndNeverImpossible) {
  const std::vector<double> recent = repeated({1.0}, 8);
  EXPECT_GT(BeatsInDoubt::rrLikelihood(1.0, recent), 10 * BeatsInDoubt::rrLikelihood(0.7, recent));
  EXPECT_GT(BeatsInDoubt::rrLikelihood(3.0, recent), 0.0);
  // 0.9 lies close to 0.925, the mean of 0.55 and 1.3, yet must be unlikely: a likelihood built
  // around the mean RR would fail here.
  EXPECT_GT(BeatsInDoubt::rrLikelihood(0.55, repeated({0.55, 1.3}, 4)),
            10 * BeatsInDoubt::rrLikelihood(0.9, repeated({0.55, 1.3}, 4)));
}

}  // namespace
