#pragma once
// Pairs of values over time (blood pressure) as vertical bars with a circle at each end;
// its value grid keeps the interval it is given.
#include <vector>

#include "TrendViewBase.h"

class TfrMinMaxTrendView : public TrendViewBase {
 public:
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrMinMaxTrendView>(*this); }

  // Times from the first trend, the two series at the same indices; as many points as
  // the shorter trend holds, none without both trends.
  void setData(double start, const TTrend* first, const TTrend* second);

  std::vector<double> firstValues;
  std::vector<double> secondValues;

 protected:
  void drawData(QPainter& canvas, const views::ReportChart& chart) override;
};
