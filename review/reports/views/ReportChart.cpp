#include "ReportChart.h"

#include <QPainter>

#include <cmath>

#include "ViewPainting.h"

namespace views {

namespace {

// Labels stop after this many, whatever the ranges: a guard against steps too small to move.
constexpr int maxLabels = 10000;

void dottedPen(QPainter& canvas) {
  QPen pen(Qt::black);
  pen.setWidth(1);
  pen.setStyle(Qt::DotLine);
  canvas.setPen(pen);
  canvas.setBrush(Qt::NoBrush);
}

}  // namespace

ReportChart::ReportChart(QPainter& canvas, QRect rect, int labelWidth) : canvas_(canvas), rect_(rect) {
  h_ = textHeight(canvas);
  plotLeft_ = rect.left() + static_cast<int>(labelWidth * 1.5);
  plotBottom_ = rect.top() + rect.height() - static_cast<int>(h_ * 1.5);
}

bool ReportChart::setRanges(double xMinimum, double xMaximum, double valueMinimum, double valueMaximum) {
  if (!(xMaximum - xMinimum > 0.0) || !(valueMaximum - valueMinimum > 0.0)) return false;
  if (plotRight() <= plotLeft_ || plotBottom_ <= plotTop()) return false;
  xMinimum_ = xMinimum;
  valueMinimum_ = valueMinimum;
  px_ = (plotRight() - plotLeft_) / (xMaximum - xMinimum);
  py_ = (plotTop() - plotBottom_) / (valueMaximum - valueMinimum);
  return true;
}

int ReportChart::X(double x) const {
  return plotLeft_ + roundPixel((x - xMinimum_) * px_);
}

int ReportChart::Y(double value) const {
  return plotBottom_ + roundPixel((value - valueMinimum_) * py_);
}

QRect ReportChart::dataClip() const {
  return QRect(QPoint(plotLeft_, plotTop()), QPoint(plotRight(), plotBottom_));
}

double ReportChart::firstLabel(double minimum, double step) {
  const double first = std::trunc(minimum / step) * step;
  return first < minimum ? first + step : first;
}

void ReportChart::drawValueLabels(double interval, int labelX,
                                  const std::function<std::string(double)>& text) {
  if (!(interval > 0.0)) return;
  const double step = (std::trunc(h_ * 1.5 / (-py_ * interval)) + 1) * interval;
  const double first = firstLabel(valueMinimum_, step);
  dottedPen(canvas_);
  for (int k = 0; k < maxLabels; ++k) {
    const double v = first + k * step;
    const int y = Y(v);
    if (y <= plotTop()) break;
    canvas_.drawLine(plotLeft_ - 10, y, plotRight(), y);
    textOut(canvas_, labelX, y - h_ / 2, text(v));
  }
}

void ReportChart::drawXLabels(double interval, double labelSpace, int labelHalfWidth,
                              const std::function<std::string(double)>& text) {
  if (!(interval > 0.0)) return;
  const double step = (std::trunc(labelSpace / (px_ * interval)) + 1) * interval;
  const double first = firstLabel(xMinimum_, step);
  dottedPen(canvas_);
  for (int k = 0; k < maxLabels; ++k) {
    const double t = first + k * step;
    const int x = X(t);
    if (x >= rect_.left() + rect_.width()) break;
    canvas_.drawLine(x, plotTop(), x, plotBottom_ + 10);
    textOut(canvas_, x - labelHalfWidth, rect_.top() + rect_.height() - h_, text(t));
  }
}

void ReportChart::drawAxes() {
  QPen pen(Qt::black);
  pen.setWidth(2);
  canvas_.setPen(pen);
  canvas_.drawLine(plotLeft_, plotTop(), plotLeft_, plotBottom_);
  canvas_.drawLine(plotLeft_, plotBottom_, plotRight(), plotBottom_);
}

}  // namespace views
