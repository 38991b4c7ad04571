/*
 * Paints the shape between CalcGaps and RestoreCoord, so x, y, dx and dy are device pixels while
 * the painter uses them and report units again afterwards.
 */
#include "TfrShapeView.h"

#include <QPainter>
#include <QPen>

void TfrShapeView::Draw(QPainter& canvas) {
  BeginDraw(canvas);
  CalcGaps();
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, ShapeType != skRectangle);
  QPen pen(FrameColor);
  pen.setWidthF(FrameWidth * ScaleX);
  // One side bit is enough to outline the whole shape.
  canvas.setPen(FrameTyp ? pen : QPen(Qt::NoPen));
  canvas.setBrush(FillColor.isValid() ? QBrush(FillColor) : QBrush(Qt::NoBrush));
  const QRectF box(x, y, dx, dy);
  if (ShapeType == skEllipse)
    canvas.drawEllipse(box);
  else if (ShapeType == skRoundRectangle)
    canvas.drawRoundedRect(box, 10 * ScaleX, 10 * ScaleY);
  else
    canvas.drawRect(box);
  canvas.restore();
  RestoreCoord();
}
