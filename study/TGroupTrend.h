#pragma once
// A trend kept as fixed groups of `step` seconds from time 0; a point adds to the group
// its time falls in and points outside every group are dropped.
#include <vector>

#include "TTrend.h"

class TGroupTrend : public TTrend {
 public:
  using TTrend::TTrend;

  // Sets the layout (groups of `step` seconds, `count` of them) and resets the groups.
  void configure(double step, int count);

  void clear() override { resetGroups(); }
  void add(double time, double value) override;
  int getCount() const override { return groupCount; }
  double getTime(int i) const override { return i * step; }
  double getValue(int i) const override { return groups[i]; }

  virtual void resetGroups() = 0;
  virtual void addToGroup(int index, double x) = 0;

 protected:
  double step = 1.0;
  int groupCount = 0;
  std::vector<double> groups;
};
