#include "StageSTMean.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Reading {
  double value;
  bool precise;
  double span;  // s
};

// The stage's value from its readings: the precise ones once their beats span the averaging
// window, every one otherwise (noise all through the stage, or too few precise readings).
TEST(StageSTMean, PreciseReadingsStandForTheStageOnceTheySpanAWindow) {
  struct Case {
    const char* name;
    std::vector<Reading> readings;
    double expected;
  };
  const std::vector<Reading> quiet(25, {-0.2, true, 1.0}), noisy(25, {-3.0, false, 1.0});
  const auto join = [](std::vector<Reading> a, const std::vector<Reading>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const Case cases[] = {
      {"no reading", {}, 0.0},
      {"all precise", quiet, -0.2},
      {"noise, then 25 s of precise readings", join(noisy, quiet), -0.2},
      {"noise all through", noisy, -3.0},
      {"precise readings of 15 s", join(noisy, std::vector<Reading>(15, {-0.2, true, 1.0})),
       (25 * -3.0 + 15 * -0.2) / 40},
  };
  for (const Case& c : cases) {
    StageSTMean mean;
    for (const Reading& r : c.readings) mean.add(r.value, r.precise, r.span);
    EXPECT_NEAR(mean.value(20.0), c.expected, 1e-9) << c.name;
  }
}

}  // namespace
