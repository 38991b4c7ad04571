#pragma once
// Values over time: parallel arrays of times (seconds) and values.
#include <vector>

#include "TResult.h"

class TTrend : public TResult {
 public:
  explicit TTrend(std::string description = "") : TResult(trendKind, std::move(description)) {}

  virtual void clear() {
    times.clear();
    values.clear();
  }
  virtual void add(double time, double value) {
    times.push_back(time);
    values.push_back(value);
  }
  virtual int getCount() const { return static_cast<int>(times.size()); }
  // No range check: callers keep 0 <= i < getCount().
  virtual double getTime(int i) const { return times[i]; }
  virtual double getValue(int i) const { return values[i]; }

 protected:
  std::vector<double> times;
  std::vector<double> values;
};
