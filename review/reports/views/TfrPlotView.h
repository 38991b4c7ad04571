#pragma once
// An x/y plot as points, a line or bars on the trend views' chart frame, its axes
// labelled by number or time formats. No report fills it; its data come with a copy of
// another view.
#include <string>
#include <vector>

#include "TfrCustomGraphicView.h"

class TfrPlotView : public TfrCustomGraphicView {
 public:
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrPlotView>(*this); }

  std::vector<double> xValues;
  std::vector<double> yValues;
  double xMinimum = -1.0, yMinimum = -1.0;
  double xMaximum = 1.0, yMaximum = 1.0;
  double xInterval = 1.0, yInterval = 1.0;
  std::string xFormat = "0.0";
  std::string yFormat = "0.0";
  std::string title;        // kept, not drawn
  long color = 0;           // 0x00BBGGRR
  unsigned char style = 0;  // 0 points, 1 line, other bars

 protected:
  void CustomDraw(QPainter& canvas) override;
};
