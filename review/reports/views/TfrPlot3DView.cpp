/*
 * Projects a box onto the view: x runs to the right, z upwards, and depth shifts a point right and
 * up by the same share of depthX and depthY. Three grids are laid on the box's walls and floor
 * first, then the axes, then the surface as a wire mesh without hidden lines removed. Every grid
 * goes through eachLabel, whose callback draws one line with its label and returns false once it
 * leaves the box. An empty range or a view too small for the depth leaves only the background.
 */
#include "TfrPlot3DView.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

#include "ColorCode.h"
#include "ReportChart.h"
#include "ViewPainting.h"

namespace {

// Label values from the first multiple of the step not below the minimum, while `more`.
template <typename Each>
void eachLabel(double minimum, double interval, double space, double pixelsPerUnit, Each each) {
  if (!(interval > 0.0) || !(pixelsPerUnit > 0.0)) return;
  // Takes the smallest multiple of the interval that is wider than `space`: 30 pixels of space at
  // 12 pixels per interval give trunc(2.5) + 1 = 3 intervals.
  const double step = (std::trunc(space / (pixelsPerUnit * interval)) + 1) * interval;
  const double first = views::ReportChart::firstLabel(minimum, step);
  for (int k = 0; k < 10000 && each(first + k * step); ++k) {
  }
}

}  // namespace

void TfrPlot3DView::CustomDraw(QPainter& canvas) {
  SetViewFont(canvas);
  const QRect rect = pixelRect();
  canvas.fillRect(canvas.hasClipping() ? canvas.clipBoundingRect().toAlignedRect() : rect, Qt::white);
  const double xSpan = xMaximum - xMinimum, ySpan = yMaximum - yMinimum, zSpan = zMaximum - zMinimum;
  if (!(xSpan > 0.0 && ySpan > 0.0 && zSpan > 0.0) || mmWidth <= 0.0 || mmHeight <= 0.0) return;
  const int h = views::textHeight(canvas);
  const int w = views::textWidth(canvas, "000.0");
  const int left = rect.left() + static_cast<int>(w * 1.5), right = rect.left() + rect.width();
  const int top = rect.top(), bottom = rect.top() + rect.height() - static_cast<int>(h * 1.5);
  // Converts 40 mm to pixels by the view's own scale: 800 pixels over 160 mm give 200. Width and
  // height are converted separately, as their scales may differ.
  const int depthX = static_cast<int>(rect.width() * 40 / mmWidth);
  const int depthY = static_cast<int>(rect.height() * 40 / mmHeight);
  // The front face must keep some width and height after the depth is taken off; this also makes
  // px and pz positive.
  if (!(left < right - depthX && top + depthY < bottom)) return;
  const double px = (right - depthX - left) / xSpan;
  const double pz = (bottom - top - depthY) / zSpan;
  const auto X = [&](double x) { return left + views::roundPixel((x - xMinimum) * px); };
  const auto Z = [&](double z) { return bottom - views::roundPixel((z - zMinimum) * pz); };
  canvas.save();
  QPen dotted(Qt::black);
  dotted.setStyle(Qt::DotLine);
  canvas.setPen(dotted);
  canvas.setBrush(Qt::NoBrush);
  eachLabel(zMinimum, zInterval, h * 1.5, pz, [&](double z) {
    const int y = Z(z);
    if (y <= top + depthY) return false;
    // A tick left of the front edge, then back along the left wall, then across the back wall.
    canvas.drawPolyline(QPolygon({QPoint(left - 10, y), QPoint(left, y), QPoint(left + depthX, y - depthY),
                                  QPoint(right, y - depthY)}));
    views::textOut(canvas, rect.left() + views::textWidth(canvas, zFormat) / 4, y - h / 2,
                   views::formatLabel(zFormat, z));
    return true;
  });
  const int xLabelWidth = views::textWidth(canvas, xFormat);
  eachLabel(xMinimum, xInterval, 1.5 * xLabelWidth, px, [&](double v) {
    const int x = X(v);
    if (x >= right - depthX) return false;
    // A tick below the front edge, then back over the floor, then up the back wall.
    canvas.drawPolyline(QPolygon({QPoint(x, bottom + 10), QPoint(x, bottom),
                                  QPoint(x + depthX, bottom - depthY), QPoint(x + depthX, top)}));
    views::textOut(canvas, x - xLabelWidth / 2, rect.top() + rect.height() - h,
                   views::formatLabel(xFormat, v));
    return true;
  });
  const double pyDepth = depthY / ySpan;
  eachLabel(yMinimum, yInterval, h * 1.5, pyDepth, [&](double v) {
    // The share of the depth, 0 at the front edge and 1 at the back.
    const double f = (v - yMinimum) / ySpan;
    if (f > 1.0) return false;
    const int ox = views::roundPixel(f * depthX), oy = views::roundPixel(f * depthY);
    // Crosses the floor at this depth, then climbs the right side, whose top rises with the depth
    // as well.
    canvas.drawPolyline(QPolygon({QPoint(left + ox, bottom - oy), QPoint(right - depthX + ox, bottom - oy),
                                  QPoint(right - depthX + ox, top + depthY - oy)}));
    views::textOut(canvas, right - depthX + ox + 2, bottom - oy - h / 2, views::formatLabel(yFormat, v));
    return true;
  });
  QPen axis(Qt::black);
  axis.setWidth(2);
  canvas.setPen(axis);
  canvas.drawLine(left, top, left, bottom);
  canvas.drawLine(left, bottom, right, bottom);
  const size_t nx = xValues.size(), ny = yValues.size();
  // The size check protects the index i * nx + j below; a shorter zValues draws no surface at all.
  if (style == 0 && nx > 0 && ny > 0 && zValues.size() >= nx * ny) {
    canvas.setPen(QPen(colorFromCode(color), 1));
    // Row i lies i / ny of the depth from the back towards the front.
    const auto point = [&](size_t i, size_t j) {
      // The depth follows the row's index, not its y value: four rows lie at 1, 0.75, 0.5 and 0.25
      // of the depth.
      const double back = 1.0 - static_cast<double>(i) / ny;
      return QPoint(X(xValues[j]) + static_cast<int>(back * depthX),
                    Z(zValues[i * nx + j]) - static_cast<int>(back * depthY));
    };
    for (size_t i = 0; i < ny; ++i) {
      QPolygon row;
      for (size_t j = 0; j < nx; ++j) row << point(i, j);
      canvas.drawPolyline(row);
      // Joins each point to the same column of the next row; the last row has none to join.
      if (i + 1 < ny)
        for (size_t j = 0; j < nx; ++j) canvas.drawLine(point(i, j), point(i + 1, j));
    }
  }
  canvas.restore();
}
