#include "TGroupTrend.h"

void TGroupTrend::configure(double step, int count) {
  this->step = step;
  groupCount = count;
  groups.resize(count, 0.0);
  resetGroups();
}

void TGroupTrend::add(double time, double value) {
  // The group index is time / step truncated toward zero; checking the quotient first
  // keeps far-off or non-finite times from overflowing the conversion.
  double position = time / step;
  if (!(position > -1.0 && position < groupCount)) return;
  addToGroup(static_cast<int>(position), value);
}
