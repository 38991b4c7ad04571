#pragma once
// A histogram: bins over a value range as bars whose colour deepens with their count.
// No report fills it; its data come with a copy of another view.
#include <string>
#include <vector>

#include "TfrCustomGraphicView.h"

class TfrHistogramView : public TfrCustomGraphicView {
 public:
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrHistogramView>(*this); }

  std::vector<int> counts = std::vector<int>(9, 0);
  double minimum = 0.0;
  double maximum = 1.0;
  double binWidth = 0.1;
  double labelInterval = 0.1;
  long color = 0;  // 0x00BBGGRR
  std::string numberFormat = "0.0";
  std::string title;  // kept, not drawn

 protected:
  void CustomDraw(QPainter& canvas) override;
};
