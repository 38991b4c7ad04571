#include "TfrCustomGraphicView.h"

#include <QImage>
#include <QPainter>

#include <algorithm>

#include "ReportUnits.h"
#include "TfrFont.h"

void TfrCustomGraphicView::takeMillimetres() {
  mmLeft = report_units::unitsToMm(x);
  mmTop = report_units::unitsToMm(y);
  mmWidth = report_units::unitsToMm(dx);
  mmHeight = report_units::unitsToMm(dy);
}

namespace {

// The resolution the views' pixel sizes (pen widths, dots, gaps) are meant for: that of the
// saved PDF's images. A printer finer than that draws them magnified, so that a pen of w
// pixels is w x 0.0847 mm wide there too, and never below one printer pixel.
constexpr double penDpi = 300.0;

}  // namespace

void TfrCustomGraphicView::Draw(QPainter& canvas) {
  takeMillimetres();
  const double magnification = IsPrinting ? std::max(1.0, ScaleY / report_units::pixelsPerUnit(penDpi)) : 1.0;
  const double scaleX = ScaleX, scaleY = ScaleY;
  const int offsX = OffsX, offsY = OffsY;
  canvas.save();
  canvas.translate(OffsX, OffsY);
  canvas.scale(magnification, magnification);
  ScaleX /= magnification;
  ScaleY /= magnification;
  OffsX = OffsY = 0;
  BeginDraw(canvas);
  CalcGaps();
  canvas.save();
  canvas.setClipRect(GetClipRgn());
  CustomDraw(canvas);
  canvas.restore();
  ShowFrame();
  RestoreCoord();
  canvas.restore();
  ScaleX = scaleX;
  ScaleY = scaleY;
  OffsX = offsX;
  OffsY = offsY;
}

void TfrCustomGraphicView::DrawToBitmap(QImage& bitmap) {
  if (dx <= 0 || dy <= 0 || bitmap.isNull()) return;
  takeMillimetres();
  SaveX = x;
  SaveY = y;
  SaveDX = dx;
  SaveDY = dy;
  OffsX = 0;
  OffsY = 0;
  ScaleX = static_cast<double>(bitmap.width()) / dx;
  ScaleY = static_cast<double>(bitmap.height()) / dy;
  x = 0;
  y = 0;
  dx = bitmap.width();
  dy = bitmap.height();
  QPainter canvas(&bitmap);
  Canvas = &canvas;
  CustomDraw(canvas);
  canvas.end();
  Canvas = nullptr;
  RestoreCoord();
}

void TfrCustomGraphicView::SetViewFont(QPainter& canvas) const {
  const TfrFont arial;
  if (IsPrinting) {
    canvas.setFont(arial.toQFont(8 * report_units::unitsPerPoint * ScaleY));
    return;
  }
  const int height = static_cast<int>(ScaleY * 10);
  canvas.setFont(arial.toQFont(height >= 1 ? height : 1));
}

void TfrCustomGraphicView::CustomDraw(QPainter& canvas) {
  canvas.save();
  canvas.setPen(QColor(255, 0, 0));
  canvas.setBrush(Qt::NoBrush);
  canvas.drawRect(x, y, dx, dy);
  canvas.drawLine(x, y, x + dx, y + dy);
  canvas.restore();
}

int TfrCustomGraphicView::lineWidthFor(double mm) const {
  const int width = mmWidth > 0.0 ? static_cast<int>(dx * mm / mmWidth) : 0;
  return width >= 1 ? width : 1;
}
