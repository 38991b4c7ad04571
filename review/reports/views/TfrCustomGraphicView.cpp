#include "TfrCustomGraphicView.h"

#include <QImage>
#include <QPainter>

#include "ReportUnits.h"
#include "TfrFont.h"

void TfrCustomGraphicView::takeMillimetres() {
  mmLeft = report_units::unitsToMm(x);
  mmTop = report_units::unitsToMm(y);
  mmWidth = report_units::unitsToMm(dx);
  mmHeight = report_units::unitsToMm(dy);
}

void TfrCustomGraphicView::Draw(QPainter& canvas) {
  takeMillimetres();
  BeginDraw(canvas);
  CalcGaps();
  canvas.save();
  canvas.setClipRect(GetClipRgn());
  CustomDraw(canvas);
  canvas.restore();
  ShowFrame();
  RestoreCoord();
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
