#pragma once
// One trend over time, as a line or as bars, on a chart whose value grid is 2, 5 or 10
// times a power of ten and at least 1.5 text lines apart.
#include <limits>
#include <vector>

#include "TrendViewBase.h"

class TfrTrendView : public TrendViewBase {
 public:
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrTrendView>(*this); }

  // The trend's points, times from `start` (days); no trend gives no points.
  void setData(double start, const TTrend* trend);

  std::vector<double> values;
  // Points farther apart (days) are not joined; no limit by default.
  double longestJoin = std::numeric_limits<double>::infinity();

 protected:
  void chooseValueInterval(const views::ReportChart& chart) override;
  void drawData(QPainter& canvas, const views::ReportChart& chart) override;
};
