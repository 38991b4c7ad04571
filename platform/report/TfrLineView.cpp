/*
 * Draws a line object by painting its frame alone, with no background.
 */
#include "TfrLineView.h"

void TfrLineView::Draw(QPainter& canvas) {
  BeginDraw(canvas);
  CalcGaps();
  ShowFrame();
  RestoreCoord();
}
