#include "EcgPaper.h"

#include <QColor>
#include <QLine>
#include <QPainter>
#include <QPoint>

#include <cmath>

double EcgPaper::clampViewTime(double seconds) {
  if (std::isnan(seconds) || seconds < minViewTime) return minViewTime;
  return seconds > maxViewTime ? maxViewTime : seconds;
}

EcgPaper::MinorGrid EcgPaper::minorGridFor(double bigSquare) {
  if (bigSquare >= 50.0) return MinorGrid::dottedLines;
  if (bigSquare >= 20.0) return MinorGrid::dots;
  return MinorGrid::none;
}

std::vector<int> EcgPaper::linePositions(double step, int limit) {
  std::vector<int> positions;
  if (!(step > 0.0)) return positions;
  for (double x = 0.0; x < limit; x += step) positions.push_back(static_cast<int>(x + 0.5));
  return positions;
}

EcgPaper::EcgPaper(int width, int height, double viewTime, double widthUnit, double heightUnit)
    : width_(width),
      height_(height),
      viewTime_(clampViewTime(viewTime)),
      widthUnit_(widthUnit),
      heightUnit_(heightUnit) {}

void EcgPaper::draw(QPainter& painter, const QColor& background, const QColor& grid) const {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.fillRect(0, 0, width_, height_, background);
  QPen pen(grid, 0);
  painter.setBrush(Qt::NoBrush);
  const auto lines = [&](double step) {
    std::vector<QLine> all;
    for (int x : linePositions(step, width_)) all.emplace_back(x, 0, x, height_);
    for (int y : linePositions(step, height_)) all.emplace_back(0, y, width_, y);
    painter.drawLines(all.data(), static_cast<int>(all.size()));
  };
  switch (minorGrid()) {
    case MinorGrid::dottedLines:
      pen.setStyle(Qt::DotLine);
      painter.setPen(pen);
      lines(smallSquare());
      pen.setStyle(Qt::SolidLine);
      break;
    case MinorGrid::dots: {
      painter.setPen(pen);
      const std::vector<int> xs = linePositions(smallSquare(), width_);
      const std::vector<int> ys = linePositions(smallSquare(), height_);
      std::vector<QPoint> points;
      points.reserve(xs.size() * ys.size());
      for (int y : ys)
        for (int x : xs) points.emplace_back(x, y);
      painter.drawPoints(points.data(), static_cast<int>(points.size()));
      break;
    }
    case MinorGrid::none:
      break;
  }
  if (majorLines()) {
    painter.setPen(pen);
    lines(bigSquare());
  }
  painter.restore();
}
