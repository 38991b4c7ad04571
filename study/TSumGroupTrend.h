#pragma once
// Sums the values of the points that fall in each group.
#include <algorithm>

#include "TGroupTrend.h"

class TSumGroupTrend : public TGroupTrend {
 public:
  using TGroupTrend::TGroupTrend;

  void resetGroups() override { std::ranges::fill(groups, 0.0); }
  void addToGroup(int index, double x) override { groups[index] += x; }
};
