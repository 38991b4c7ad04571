#pragma once
// Internal to the report views: the chart frame of the trend, plot and histogram views,
// a value axis on the left and a time or x axis at the bottom, with dotted grid lines,
// labels every whole number of intervals and 2-pixel axes.
#include <QColor>
#include <QRect>

#include <functional>
#include <limits>
#include <string>
#include <vector>

class QPainter;

namespace views {

class ReportChart {
 public:
  // Margins from the text: 1.5 line heights at the bottom, 1.5 label widths at the left.
  ReportChart(QPainter& canvas, QRect rect, int labelWidth);

  // The x and value ranges; false (nothing to draw) when either is empty or inverted,
  // or when the plot area is.
  bool setRanges(double xMinimum, double xMaximum, double valueMinimum, double valueMaximum);

  int X(double x) const;
  int Y(double value) const;
  double pixelsPerX() const { return px_; }
  double pixelsPerValue() const { return py_; }  // negative: values grow upward
  int lineHeight() const { return h_; }
  int plotLeft() const { return plotLeft_; }
  int plotRight() const { return rect_.left() + rect_.width(); }
  // Half a text line below the top, so that the highest value label is not cut.
  int plotTop() const { return rect_.top() + h_ / 2 + 1; }
  int plotBottom() const { return plotBottom_; }
  // The rectangle that the data may paint: the plot area with its right and bottom lines.
  QRect dataClip() const;

  // Labels every (trunc(space / pixels per interval) + 1) intervals from the first
  // multiple of that step not below the minimum; none when the interval is not above 0.
  void drawValueLabels(double interval, int labelX, const std::function<std::string(double)>& text);
  void drawXLabels(double interval, double labelSpace, int labelHalfWidth,
                   const std::function<std::string(double)>& text);
  void drawAxes();

  // A series in x order, clipped to the plot: a line (or bars from the zero line) between
  // points at least a pixel apart; points closer than that merge into one vertical stroke
  // from their lowest to their highest value. Line points farther apart than `longestJoin`
  // are not joined: each is a dot.
  void drawSeries(const std::vector<double>& xs, const std::vector<double>& ys, double xMinimum,
                  double xMaximum, const QColor& ink, int penWidth, bool bars,
                  double longestJoin = std::numeric_limits<double>::infinity()) const;

  // The first label at or above the minimum for a step, as the axes place them.
  static double firstLabel(double minimum, double step);

 private:
  QPainter& canvas_;
  QRect rect_;
  int h_ = 0;
  int plotLeft_ = 0, plotBottom_ = 0;
  double xMinimum_ = 0.0, valueMinimum_ = 0.0;
  double px_ = 0.0, py_ = 0.0;
};

}  // namespace views
