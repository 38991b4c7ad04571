/*
 * Maps times and values to picture pixels and computes what follows from that: grid lines, the
 * time under a click, and the window after a drag or zoom. The constructor fixes the bands and
 * both scale factors, which the other members only read. A factor stays 0 when its side of the
 * window is empty, so the grids ask drawable before they divide by it. Drag and zoom are static
 * and turn one window into another without a picture.
 */
#include "TrendScale.h"

#include <algorithm>
#include <cmath>

#include "ClockTime.h"
#include "NumberSteps.h"

namespace {

// Far enough outside any picture; a bound keeps far-away points from overflowing int.
constexpr double pixelLimit = 1e7;
// Grid lines a picture can hold; a bound against steps lost in the values' precision.
constexpr int maxGridLines = 10000;

}  // namespace

int pixelOf(double position) {
  // The negated test also catches NaN, whose conversion to int is undefined.
  if (!(position > -pixelLimit)) return static_cast<int>(-pixelLimit);
  if (position > pixelLimit) return static_cast<int>(pixelLimit);
  return static_cast<int>(position);
}

int TrendScale::paintBoxWidth(int width, int border) {
  return std::max(width, 50) - 2 * (border + 2);
}

int TrendScale::paintBoxHeight(int height) {
  return std::max(height, 50) - 25;
}

TrendScale::TrendScale(int width, int height, const TrendWindow& window) : window_(window) {
  plot_ = {valueBandWidth, 0, width, height - timeBandHeight};
  valueBand_ = {0, 0, valueBandWidth, height - timeBandHeight};
  timeBand_ = {valueBandWidth, height - timeBandHeight, width, height};
  if (window.length() != 0.0) pixelsPerDay_ = (plot_.right - plot_.left) / window.length();
  // Top minus bottom makes the factor negative, as rows count downward. A plot 155 high with a
  // range of -1 to 1 gives -77.5, and row then puts 0 at 155 + trunc(-77) = 78.
  if (window.span() != 0.0) pixelsPerValue_ = (plot_.top - plot_.bottom) / window.span();
}

bool TrendScale::drawable() const {
  return window_.length() > 0 && window_.span() > 0 && plot_.left < plot_.right && plot_.top < plot_.bottom;
}

int TrendScale::column(double time) const {
  return plot_.left + pixelOf((time - window_.start) * pixelsPerDay_ + 0.5);
}

int TrendScale::row(double value) const {
  return plot_.bottom + pixelOf((value - window_.minimum) * pixelsPerValue_ + 0.5);
}

bool TrendScale::insidePlot(int x, int y) const {
  return plot_.left < x && x < plot_.right && plot_.top < y && y < plot_.bottom;
}

double TrendScale::timeAtColumn(int x) const {
  // Reverses column. It divides by the plot width, so callers ask insidePlot first. Column 161 of
  // a plot from 30 to 292 is 131 / 262, half the window.
  return window_.start + (x - plot_.left) * window_.length() / (plot_.right - plot_.left);
}

double TrendScale::autoValueBase(int lineHeight) const {
  return roundUpToNiceStep(lineHeight / std::fabs(pixelsPerValue_));
}

TrendScale::Grid TrendScale::valueGrid(double base, int lineHeight) const {
  Grid grid;
  grid.base = base;
  if (!drawable() || !(base > 0)) return grid;
  // Takes one base more than fit whole into a text line, so labels stay apart: 16 pixels at 77.5
  // per unit are 0.206, which with a base of 0.1 gives a step of 0.3.
  grid.step = (std::floor(lineHeight / (std::fabs(pixelsPerValue_) * base)) + 1) * base;
  double value = std::floor(window_.minimum / grid.step) * grid.step;
  // A minimum of -1 with a step of 0.3 rounds down to -1.2, below the plot, so the first line
  // moves up to -0.9.
  if (value < window_.minimum) value += grid.step;
  for (int pixel = row(value); pixel > valueBand_.top && int(grid.lines.size()) < maxGridLines;
       pixel = row(value)) {
    grid.lines.push_back({value, pixel});
    const double next = value + grid.step;
    // A step too small to change the value would otherwise repeat the same line up to
    // maxGridLines.
    if (next == value) break;
    value = next;
  }
  return grid;
}

TrendScale::Grid TrendScale::timeGrid(int labelWidth) const {
  Grid grid;
  if (!drawable()) return grid;
  const double seconds = (labelWidth + 10) * secondsPerDay / pixelsPerDay_;
  grid.base = timeStepSeconds(seconds) / secondsPerDay;
  grid.step = (std::floor(labelWidth / (pixelsPerDay_ * grid.base)) + 1) * grid.base;
  double time = std::floor(window_.start / grid.step) * grid.step;
  if (time < window_.start) time += grid.step;
  for (int pixel = column(time); pixel < timeBand_.right && int(grid.lines.size()) < maxGridLines;
       pixel = column(time)) {
    grid.lines.push_back({time, pixel});
    const double next = time + grid.step;
    if (next == time) break;
    time = next;
  }
  return grid;
}

TrendWindow TrendScale::dragged(const TrendWindow& window, TrendDrag mode, int dx, int dy, int boxWidth,
                                int boxHeight) {
  const double dt = window.length() * dx / boxWidth;
  const double dv = -window.span() * dy / boxHeight;
  TrendWindow result = window;
  if (mode == TrendDrag::scroll) {
    result.start -= dt;
    result.end -= dt;
    result.minimum -= dv;
    result.maximum -= dv;
  } else {
    // Both ends move by dt, so the length changes by twice that: 73 pixels to the right on a box
    // 292 wide halve the window around its middle.
    result.start += dt;
    result.end -= dt;
    result.minimum += dv;
    result.maximum -= dv;
  }
  return result;
}

std::optional<TrendWindow> TrendScale::keypadZoom(const TrendWindow& window, double selectedTime, bool plus) {
  double span = window.length();
  const double centre = selectedTime > 0 ? selectedTime : window.start + span / 2;
  // The limits are tested before scaling, so a span of 9 days still grows to 13.5.
  if (plus && span > 1 / secondsPerDay)
    span *= 0.75;
  else if (!plus && span < 10)
    span *= 1.5;
  else
    return std::nullopt;
  TrendWindow result = window;
  result.start = centre - span / 2;
  result.end = centre + span / 2;
  return result;
}
