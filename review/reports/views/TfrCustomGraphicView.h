#pragma once
// Base of the program's graphic views on report pages. Drawing keeps the position and
// size in millimetres, turns them into device pixels of the canvas and lets the view draw
// its graphic into that pixel rectangle, so that a view comes out alike at any resolution.
#include <QRect>

#include <memory>

#include "TfrView.h"

class QImage;

class TfrCustomGraphicView : public TfrView {
 public:
  TfrCustomGraphicView() { Typ = gtAddIn; }

  std::unique_ptr<TfrView> clone() const override { return std::make_unique<TfrCustomGraphicView>(*this); }

  // Clips to the view, draws the graphic, then the frame over it. On a printer finer than
  // 300 dpi the graphic is drawn at 300 dpi magnified, so its pens keep their width in mm.
  void Draw(QPainter& canvas) override;
  // Stretches the graphic over the whole bitmap, each direction scaled on its own; no
  // clip and no frame. A view of no width or height leaves the bitmap untouched.
  void DrawToBitmap(QImage& bitmap);

  // The view's place in millimetres, taken at the start of every drawing.
  double mmLeft = 0.0, mmTop = 0.0, mmWidth = 0.0, mmHeight = 0.0;

 protected:
  // Called with the position and size in device pixels: a red crossed box.
  virtual void CustomDraw(QPainter& canvas);

  // The report's font: Arial, 8 points on a printer, else 10 report units high at the
  // vertical scale (at least 1 pixel).
  void SetViewFont(QPainter& canvas) const;
  QRect pixelRect() const { return QRect(x, y, dx, dy); }
  // A line width of `mm` millimetres in pixels of the view being drawn, at least 1.
  int lineWidthFor(double mm) const;

 private:
  void takeMillimetres();
};
