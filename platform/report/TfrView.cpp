/*
 * Gives the views their common drawing steps. BeginDraw sets the canvas that the background and
 * frame are painted on, CalcGaps turns the box into pixels, and RestoreCoord brings the report
 * units back.
 */
#include "TfrView.h"

#include <QPainter>
#include <QPen>

void TfrView::BeginDraw(QPainter& canvas) {
  Canvas = &canvas;
}

void TfrView::CalcGaps() {
  // There is one saved box only: a second CalcGaps before RestoreCoord would overwrite the report
  // units with pixels.
  SaveX = x;
  SaveY = y;
  SaveDX = dx;
  SaveDY = dy;
  // Truncated before the offset is added: x 5 at scale 1.5 and offset 10 gives 17.
  x = OffsX + static_cast<int>(x * ScaleX);
  y = OffsY + static_cast<int>(y * ScaleY);
  dx = static_cast<int>(dx * ScaleX);
  dy = static_cast<int>(dy * ScaleY);
}

QRect TfrView::GetClipRgn() const {
  return QRect(x, y, dx + 1, dy + 1);
}

void TfrView::ShowBackGround() {
  if (FillColor.isValid()) Canvas->fillRect(QRect(x, y, dx + 1, dy + 1), FillColor);
}

void TfrView::ShowFrame() {
  if ((FrameTyp & frAll) == 0) return;
  static const Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine,  Qt::DotLine,  Qt::DashDotLine,
                                        Qt::DashDotDotLine, Qt::SolidLine, Qt::SolidLine};
  QPen pen(FrameColor);
  pen.setWidthF(FrameWidth * ScaleX);
  pen.setStyle(styles[FrameStyle >= 0 && FrameStyle <= fsInsideFrame ? FrameStyle : fsSolid]);
  pen.setCapStyle(Qt::FlatCap);
  Canvas->save();
  Canvas->setPen(pen);
  Canvas->setBrush(Qt::NoBrush);
  const int right = x + dx, bottom = y + dy;
  if (FrameTyp & frRight) Canvas->drawLine(right, y, right, bottom);
  if (FrameTyp & frLeft) Canvas->drawLine(x, y, x, bottom);
  if (FrameTyp & frTop) Canvas->drawLine(x, y, right, y);
  if (FrameTyp & frBottom) Canvas->drawLine(x, bottom, right, bottom);
  Canvas->restore();
}

void TfrView::RestoreCoord() {
  x = SaveX;
  y = SaveY;
  dx = SaveDX;
  dy = SaveDY;
}
