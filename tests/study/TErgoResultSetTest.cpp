/*
 * Covers the container of named results and the result types kept in it. The set comes filled with
 * its built-in names, finds them by exact spelling, and lists them through a cursor of its own
 * that firstResultName restarts and nextResultName advances. Plain trends keep each point, while
 * group trends divide time into equal slots and fold the points of a slot into a count or a sum.
 * Events are copied with their own text.
 */
#include "TErgoResultSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "TCountGroupTrend.h"
#include "TEvent.h"
#include "TSumGroupTrend.h"
#include "TTrend.h"
#include "TValue.h"
#include "TValueArray.h"

namespace {

// Null marks the end of the walk. The set is taken by non-const reference because walking moves
// its cursor, so two walks over one set cannot be interleaved.
std::vector<std::string> walk(TErgoResultSet& set) {
  std::vector<std::string> names;
  for (const char* name = set.firstResultName(); name; name = set.nextResultName()) names.push_back(name);
  return names;
}

// The indexed names run from 0 to 15, so index 16 is absent. A different letter case or a trailing
// space also makes a name unknown, and the answer is then null.
TEST(TErgoResultSet, HoldsTheBuiltInResultsByExactName) {
  TErgoResultSet set;
  auto* maxBpm = dynamic_cast<TValue*>(set.getResult("MAX_BPM"));
  ASSERT_NE(maxBpm, nullptr);
  EXPECT_EQ(maxBpm->value, 0.0);
  EXPECT_EQ(maxBpm->kind, TResult::valueKind);
  EXPECT_EQ(maxBpm->description, "");

  const struct {
    const char* name;
    int kind;
  } present[] = {{"PREDICTED_MAX_BPM", 0}, {"MAX_VO2", 0},
                 {"BPM_PER_STAGE", 1},     {"DP_PER_STAGE", 1},
                 {"BPM_TREND", 4},         {"DP_TREND", 4},
                 {"STLEVEL_TREND(0)", 4},  {"STLEVEL_PER_STAGE(7)", 1},
                 {"STSLOPE_TREND(9)", 4},  {"STSLOPE_PER_STAGE(15)", 1}};
  for (const auto& p : present) {
    SCOPED_TRACE(p.name);
    ASSERT_NE(set.getResult(p.name), nullptr);
    EXPECT_EQ(set.getResult(p.name)->kind, p.kind);
  }
  EXPECT_NE(dynamic_cast<TValueArray*>(set.getResult("STLEVEL_PER_STAGE(3)")), nullptr);
  EXPECT_NE(dynamic_cast<TTrend*>(set.getResult("SYS_BP_TREND")), nullptr);
  for (const char* absent : {"max_bpm", "STLEVEL_TREND(16)", "MAX_BPM ", ""}) {
    EXPECT_EQ(set.getResult(absent), nullptr) << absent;
  }
  EXPECT_EQ(walk(set).size(), 82u);  // lookups inserted nothing
}

TEST(TErgoResultSet, WalksTheNamesInByteOrder) {
  TErgoResultSet set;
  std::vector<std::string> names = walk(set);
  // Fatal on purpose: the copy of the first names below needs a list at least that long.
  ASSERT_EQ(names.size(), 82u);
  for (std::size_t i = 1; i < names.size(); ++i)
    EXPECT_LT(std::strcmp(names[i - 1].c_str(), names[i].c_str()), 0) << names[i - 1] << " / " << names[i];
  const std::vector<std::string> head = {"BPM_PER_STAGE", "BPM_TREND", "DIA_BP_PER_STAGE", "DIA_BP_TREND",
                                         "DP_PER_STAGE",  "DP_TREND",  "MAX_BPM"};
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + head.size()), head);
  // "(1" sorts before "(10" .. "(15" and before "(2".
  auto at = [&](const std::string& name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  // A closing parenthesis has a lower byte value than a digit, which puts (1) directly before
  // (10); (15) precedes (2) because the first digits decide.
  EXPECT_EQ(at("STLEVEL_PER_STAGE(10)"), at("STLEVEL_PER_STAGE(1)") + 1);
  EXPECT_LT(at("STLEVEL_PER_STAGE(15)"), at("STLEVEL_PER_STAGE(2)"));
  EXPECT_EQ(names.back(), "SYS_BP_TREND");
  // The walk has already reached its end, and asking again still gives null.
  EXPECT_EQ(set.nextResultName(), nullptr);
  // A new walk starts again from the smallest name.
  EXPECT_STREQ(set.firstResultName(), "BPM_PER_STAGE");
}

TEST(TTrend, KeepsPointsInOrder) {
  TTrend trend;
  trend.add(1.0, 60.0);
  trend.add(2.5, 72.0);
  ASSERT_EQ(trend.getCount(), 2);
  EXPECT_EQ(trend.getTime(1), 2.5);
  EXPECT_EQ(trend.getValue(1), 72.0);
  trend.clear();
  EXPECT_EQ(trend.getCount(), 0);
}

// The group is time divided by width, cut towards zero: -10 / 3600 gives 0 and is kept, -3600 /
// 3600 gives -1 and is dropped. With 24 groups, 86399 s falls in group 23 and 86400 s would need
// group 24, so it is dropped. Huge values and NaN must not reach a group either.
TEST(TGroupTrend, PerHourLayoutPlacesPointsByTruncatedGroupIndex) {
  TCountGroupTrend trend;
  trend.configure(3600.0, 24);
  const struct {
    double time;
    int group;  // -1: dropped
  } cases[] = {{3599.9, 0},   {3600.0, 1},   {-10.0, 0},
               {-3600.0, -1}, {86399.0, 23}, {86400.0, -1},
               {1e300, -1},   {-1e300, -1},  {std::numeric_limits<double>::quiet_NaN(), -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    trend.clear();
    trend.add(c.time, 1.0);
    // Summing all groups also catches a dropped point that landed in some other group.
    double total = 0;
    for (int i = 0; i < trend.getCount(); ++i) total += trend.getValue(i);
    EXPECT_EQ(total, c.group < 0 ? 0.0 : 1.0);
    if (c.group >= 0) {
      EXPECT_EQ(trend.getValue(c.group), 1.0);
    }
  }
  EXPECT_EQ(trend.getTime(5), 5 * 3600.0);
  trend.add(10.0, 1.0);
  // Clearing zeroes the groups but keeps the layout.
  trend.clear();
  EXPECT_EQ(trend.getCount(), 24);
  EXPECT_EQ(trend.getValue(0), 0.0);
}

TEST(TGroupTrend, CountAndSumTrendsAggregateEachGroup) {
  TCountGroupTrend count;
  TSumGroupTrend sum;
  for (TGroupTrend* trend : {static_cast<TGroupTrend*>(&count), static_cast<TGroupTrend*>(&sum)}) {
    EXPECT_EQ(trend->getCount(), 0);
    trend->configure(60.0, 1440);
    EXPECT_EQ(trend->getCount(), 1440);
    EXPECT_EQ(trend->kind, TResult::trendKind);
    for (int i = 0; i < 3; ++i) trend->add(125.0 + i, 7.5);
  }
  EXPECT_EQ(count.getValue(2), 3.0);
  EXPECT_EQ(sum.getValue(2), 22.5);
  EXPECT_EQ(sum.getValue(1), 0.0);
  // Reconfiguring changes the layout and starts from zero.
  sum.configure(3600.0, 24);
  EXPECT_EQ(sum.getCount(), 24);
  EXPECT_EQ(sum.getValue(0), 0.0);
}

// The source is destroyed before the copy is read, so text shared between them would show up here.
TEST(TEvent, CopyOwnsItsDescription) {
  auto first = std::make_unique<TEvent>("Pausas", 1.0, 2.0, 2.0);
  TEvent copy = *first;
  first.reset();
  EXPECT_EQ(copy.description, "Pausas");
  EXPECT_EQ(copy.kind, TResult::eventKind);
  EXPECT_EQ(copy.duration, 2.0);
}

}  // namespace
