#pragma once
// The common part of the trend and min/max trend report views: times as day values, the
// time and value limits, scale intervals, number format and colour, and the chart frame
// with "hh:nn:ss" time labels.
#include <string>
#include <vector>

#include "ClockTime.h"
#include "TfrCustomGraphicView.h"

class TTrend;

namespace views {
class ReportChart;
}

class TrendViewBase : public TfrCustomGraphicView {
 public:
  void setTimeLimits(double start, double end) {
    timeMinimum = start;
    timeMaximum = end;
  }
  void setValueLimits(double minimum, double maximum) {
    valueMinimum = minimum;
    valueMaximum = maximum;
  }
  void setScaleInterval(double time, double value) {
    timeInterval = time;
    valueInterval = value;
  }
  void setNumberFormat(const std::string& format) { numberFormat = format; }

  std::vector<double> times;  // day values
  double timeMinimum = 0.0;
  double valueMinimum = -1.0;
  double timeMaximum = 0.0;
  double valueMaximum = 1.0;
  double timeInterval = daysFromSeconds(10.0);
  double valueInterval = 1.0;
  std::string numberFormat = "0.0";
  std::string title;  // kept, not drawn
  long color = 0;     // 0x00BBGGRR
  unsigned char barStyle = 0;

 protected:
  void CustomDraw(QPainter& canvas) override;
  // Before the value labels: the trend view chooses its own value interval here.
  virtual void chooseValueInterval(const views::ReportChart&) {}
  virtual void drawData(QPainter& canvas, const views::ReportChart& chart) = 0;

  // Times from `start` (days) plus each point's seconds, for the first `count` points.
  void takeTimes(double start, const TTrend* trend, int count);
};
