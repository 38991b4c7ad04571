#pragma once
// Counts the points that fall in each group.
#include <algorithm>

#include "TGroupTrend.h"

class TCountGroupTrend : public TGroupTrend {
 public:
  using TGroupTrend::TGroupTrend;

  void resetGroups() override { std::ranges::fill(groups, 0.0); }
  void addToGroup(int index, double) override { groups[index] += 1.0; }
};
