#include "AveragedBeatST.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

namespace {

constexpr int rate = 250;
constexpr int fiducial = 75;

// An averaged beat of 200 samples in mV, straight lines between (sample, value) corners:
// flat at 0 until the QRS onset, flat at `st` from J until the T wave rises 120 ms later.
std::vector<double> beat(const std::vector<std::pair<double, double>>& corners) {
  std::vector<double> out(200);
  for (int i = 0; i < 200; ++i) {
    auto next = std::find_if(corners.begin(), corners.end(), [i](const auto& c) { return c.first >= i; });
    if (next == corners.begin())
      out[i] = next->second;
    else if (next == corners.end())
      out[i] = corners.back().second;
    else {
      const auto& [x0, y0] = *(next - 1);
      const auto& [x1, y1] = *next;
      out[i] = y0 + (y1 - y0) * (i - x0) / (x1 - x0);
    }
  }
  return out;
}

// QRS from `onset` to `end` with its R at `peak` (samples), then the ST segment and a T wave.
std::vector<double> lead(int onset, int peak, int end, double r, double st) {
  return beat({{onset, 0.0},
               {peak, r},
               {(peak + end) / 2.0, -0.3 * r},
               {end, st},
               {end + 30, st},
               {end + 55, st + 0.4},
               {end + 80, 0.0}});
}

TEST(AveragedBeatST, LevelAtJPlus80FromThePQJunctionOnANarrowAndAWideQRS) {
  struct Case {
    const char* name;
    int onset, peak, end;  // samples; the fiducial is the reference lead's R at 75
  };
  const Case cases[] = {{"narrow, 80 ms", 62, 75, 82}, {"wide, 160 ms, late R", 50, 75, 90}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::vector<double>> leads = {
        lead(c.onset, c.peak, c.end, 1.2, -0.1), lead(c.onset, c.peak, c.end, 0.8, -0.05),
        lead(c.onset, c.peak, c.end, -0.6, 0.1), lead(c.onset, c.peak, c.end, 1.5, -0.2)};
    const auto points = AveragedBeatST::find(leads, rate, fiducial, 200, 0.08);
    ASSERT_TRUE(points);
    EXPECT_NEAR(points->j, c.end, 3);
    EXPECT_LT(points->pq, c.onset);
    EXPECT_EQ(points->st, points->j + 20);
    const double levels[] = {-0.1, -0.05, 0.1, -0.2};
    for (int k = 0; k < 4; ++k) {
      const AveragedBeatST::Measure m = AveragedBeatST::measure(leads[k], *points, rate);
      ASSERT_TRUE(m.level && m.slope) << k;
      EXPECT_NEAR(*m.level, levels[k], 0.02) << k;
    }
  }
}

// One J for every lead: a lead whose QRS ends 40 ms early, or a lead delineated wrongly,
// does not move it.
TEST(AveragedBeatST, OneJForAllLeadsFromTheirMedian) {
  std::vector<std::vector<double>> leads(5, lead(62, 75, 85, 1.0, 0.0));
  const auto common = AveragedBeatST::find(leads, rate, fiducial, 200, 0.08);
  leads[4] = lead(62, 70, 75, 1.0, 0.0);
  const auto withEarly = AveragedBeatST::find(leads, rate, fiducial, 200, 0.08);
  ASSERT_TRUE(common && withEarly);
  EXPECT_EQ(withEarly->j, common->j);
  EXPECT_EQ(withEarly->pq, common->pq);
}

TEST(AveragedBeatST, NothingWhereThePointsCannotBeFound) {
  const std::vector<double> flat(200, 0.0), qrs = lead(62, 75, 82, 1.0, 0.0);
  // Most leads without a QRS, no lead, another rate.
  EXPECT_FALSE(AveragedBeatST::find({flat, flat, qrs}, rate, fiducial, 200, 0.08));
  EXPECT_FALSE(AveragedBeatST::find({}, rate, fiducial, 200, 0.08));
  EXPECT_FALSE(AveragedBeatST::find({qrs}, 500, fiducial, 200, 0.08));
  EXPECT_TRUE(AveragedBeatST::find({flat, qrs}, rate, fiducial, 200, 0.08));

  // A point whose samples leave the beat gives no value that needs it; J at or after the
  // ST point, no slope.
  struct Case {
    AveragedBeatST::Points points;
    bool level, slope;
  };
  const Case cases[] = {{{50, 82, 102}, true, true},   {{0, 82, 102}, false, true},
                        {{50, 82, 199}, false, false}, {{50, 102, 102}, true, false},
                        {{50, 110, 102}, true, false}, {{50, -5, 102}, true, false}};
  for (const Case& c : cases) {
    const AveragedBeatST::Measure m = AveragedBeatST::measure(qrs, c.points, rate);
    EXPECT_EQ(m.level.has_value(), c.level) << c.points.pq << " " << c.points.j << " " << c.points.st;
    EXPECT_EQ(m.slope.has_value(), c.slope) << c.points.pq << " " << c.points.j << " " << c.points.st;
  }

  // No signal: under 0.02 mV from the lowest to the highest sample.
  std::vector<double> small(200, 0.0);
  small[100] = 4;  // counts of 1/256 mV
  EXPECT_TRUE(AveragedBeatST::flat(small, 1.0 / 256));
  small[100] = 6;
  EXPECT_FALSE(AveragedBeatST::flat(small, 1.0 / 256));
}

// The standard error of an average's level, from its beats' own levels at the points found;
// beats whose points leave them give none, and fewer than two levels no error.
TEST(AveragedBeatST, LevelErrorIsTheSpreadOfTheBeatsLevels) {
  const AveragedBeatST::Points points{50, 82, 102};
  std::vector<std::vector<double>> beats;
  for (double st : {0.1, 0.2, 0.3, 0.4}) beats.push_back(lead(62, 75, 82, 1.0, st));
  const std::vector<double> tooShort(90, 0.0);
  const auto spans = [&](int count, bool withShort) {
    std::vector<std::span<const double>> out(beats.begin(), beats.begin() + count);
    if (withShort) out.emplace_back(tooShort);
    return out;
  };
  // Levels 0.1 .. 0.4 mV: standard deviation 0.129, over the root of four.
  EXPECT_NEAR(*AveragedBeatST::levelError(spans(4, false), points, rate), 0.0645, 0.0005);
  EXPECT_NEAR(*AveragedBeatST::levelError(spans(4, true), points, rate), 0.0645, 0.0005);
  EXPECT_NEAR(*AveragedBeatST::levelError(spans(2, false), points, rate), 0.05, 0.0005);
  EXPECT_FALSE(AveragedBeatST::levelError(spans(1, true), points, rate));
  EXPECT_FALSE(AveragedBeatST::levelError({}, points, rate));
}

}  // namespace
