#pragma once
// A surface z(x, y) in oblique projection, the y axis as depth 40 mm deep, on the trend
// views' chart conventions. No report fills it; its data come with a copy of another view.
#include <string>
#include <vector>

#include "TfrCustomGraphicView.h"

class TfrPlot3DView : public TfrCustomGraphicView {
 public:
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrPlot3DView>(*this); }

  std::vector<double> xValues;
  std::vector<double> yValues;
  std::vector<double> zValues;  // xValues.size() per row, one row per y value
  double xMinimum = -1.0, yMinimum = -1.0, zMinimum = -1.0;
  double xMaximum = 1.0, yMaximum = 1.0, zMaximum = 1.0;
  double xInterval = 1.0, yInterval = 1.0, zInterval = 1.0;
  std::string xFormat = "0.0", yFormat = "0.0", zFormat = "0.0";
  std::string title;        // kept, not drawn
  long color = 0;           // 0x00BBGGRR
  unsigned char style = 0;  // 0 draws the surface, others no data

 protected:
  void CustomDraw(QPainter& canvas) override;
};
