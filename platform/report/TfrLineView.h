#pragma once
// A straight line: a box of zero width (vertical) or zero height (horizontal) whose frame
// draws the line.
#include "TfrView.h"

class TfrLineView : public TfrView {
 public:
  TfrLineView() {
    Typ = gtLine;
    FrameTyp = frLeft;
  }
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrLineView>(*this); }
  void Draw(QPainter& canvas) override;

  // A horizontal line gets the top side, a vertical one the left side.
  void SetHorizontal(bool horizontal) { FrameTyp = horizontal ? frTop : frLeft; }
};
