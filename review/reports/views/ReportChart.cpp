/*
 * Maps x and value coordinates to pixels inside a rectangle and paints grid lines, labels, axes
 * and data series there. The constructor fixes the margins, setRanges then fixes the scales, and
 * the drawing methods place their points through X and Y. Until setRanges has returned true the
 * scales are 0, and the label methods and drawSeries divide by them.
 */
#include "ReportChart.h"

#include <QPainter>

#include <algorithm>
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

// Measures the text in the painter's current font, so that must be set before. A 400 x 300
// rectangle at 0,0 with line height 20 and label width 60 gets its plot corner at 90,270.
ReportChart::ReportChart(QPainter& canvas, QRect rect, int labelWidth) : canvas_(canvas), rect_(rect) {
  h_ = textHeight(canvas);
  plotLeft_ = rect.left() + static_cast<int>(labelWidth * 1.5);
  plotBottom_ = rect.top() + rect.height() - static_cast<int>(h_ * 1.5);
}

// The negated tests also refuse NaN, and a refusal keeps the former ranges. Pixels grow downward,
// so py_ is negative: values 0 to 100 between y 270 and 11 give -2.59.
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

// trunc rounds towards zero, so a positive minimum can land below itself and needs the extra step:
// with step 5, 7 gives 5, then 10, but -7 gives -5 at once.
double ReportChart::firstLabel(double minimum, double step) {
  const double first = std::trunc(minimum / step) * step;
  return first < minimum ? first + step : first;
}

void ReportChart::drawValueLabels(double interval, int labelX,
                                  const std::function<std::string(double)>& text) {
  if (!(interval > 0.0)) return;
  // With line height 20 and 2.59 pixels per unit, an interval of 10 covers 25.9 pixels; 30 / 25.9
  // truncates to 1, so labels stand 2 intervals apart.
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

void ReportChart::drawSeries(const std::vector<double>& xs, const std::vector<double>& ys, double xMinimum,
                             double xMaximum, const QColor& ink, int penWidth, bool bars,
                             double longestJoin) const {
  QPainter& canvas = canvas_;
  const ReportChart& chart = *this;
  const int n = static_cast<int>(std::min(xs.size(), ys.size()));
  if (n == 0 || (n == 1 && (xs[0] < xMinimum || xs[0] > xMaximum))) return;
  int i = 0;
  while (i < n - 1 && xs[i + 1] < xMinimum) ++i;
  // i stops at the last point before the range, so that a line entering from the left is still
  // drawn; at n - 1 no point reaches the range.
  if (n > 1 && i >= n - 1) return;
  canvas.save();
  canvas.setClipRect(chart.dataClip(), Qt::IntersectClip);
  QPen pen(ink);
  pen.setWidth(penWidth);
  canvas.setPen(pen);
  canvas.setBrush(bars ? QBrush(ink) : QBrush(Qt::NoBrush));
  const double onePixel = 1.0 / chart.pixelsPerX();
  const int zero = chart.Y(0.0);
  const auto stroke = [&](int x, int y0, int y1) {
    if (y0 == y1)
      canvas.drawPoint(x, y0);
    else
      canvas.drawLine(x, y0, x, y1);
  };
  if (n == 1) stroke(chart.X(xs[0]), bars ? zero : chart.Y(ys[0]), chart.Y(ys[0]));  // a single value
  while (i < n - 1 && xs[i] < xMaximum) {
    const int x = chart.X(xs[i]);
    if (xs[i + 1] - xs[i] >= onePixel) {
      const int x1 = chart.X(xs[i + 1]);
      if (bars) {
        // A bar has the height of its left point. Dropping the last column leaves it x1 - x pixels
        // wide, so neighbours do not overlap.
        canvas.fillRect(
            QRect(QPoint(x, zero), QPoint(x1, chart.Y(ys[i]))).normalized().adjusted(0, 0, -1, -1), ink);
      } else {
        const int y = chart.Y(ys[i]), y1 = chart.Y(ys[i + 1]);
        if (xs[i + 1] - xs[i] > longestJoin) {
          canvas.drawPoint(x, y);
          canvas.drawPoint(x1, y1);
        } else if (x == x1 && y == y1) {
          canvas.drawPoint(x, y);
        } else {
          canvas.drawLine(x, y, x1, y1);
        }
      }
      ++i;
      continue;
    }
    double low = ys[i], high = ys[i];
    int k = i + 1;
    // The distance is measured from the run's first point, so a run stays narrower than one pixel.
    for (; k < n && xs[k] - xs[i] < onePixel; ++k) {
      if (ys[k] > high)
        high = ys[k];
      else if (ys[k] < low)
        low = ys[k];
    }
    if (bars) {
      stroke(x, zero, chart.Y(std::min(low, 0.0)));
      stroke(x, zero, chart.Y(std::max(high, 0.0)));
    } else {
      stroke(x, chart.Y(low), chart.Y(high));
    }
    // Goes on from the run's last point, which the next segment joins to its successor. The run
    // holds at least two points, so i moves forward.
    i = k - 1;
  }
  canvas.restore();
}

}  // namespace views
