#pragma once
// A rectangle or another simple shape, drawn with the fill colour and the frame colour.
#include "TfrView.h"

enum TfrShapeType { skRectangle = 0, skRoundRectangle, skEllipse };

class TfrShapeView : public TfrView {
 public:
  TfrShapeView() { Typ = gtAddIn; }
  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrShapeView>(*this); }
  void Draw(QPainter& canvas) override;

  int ShapeType = skRectangle;
};
