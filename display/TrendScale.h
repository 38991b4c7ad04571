#pragma once
// Geometry of the trend charts, without a widget: the panel layout, the picture's plot
// rectangle and axis bands, the time and value mappings, the label ladders of both
// grids, the click hit test, the axis drag and the keypad zoom. Times are day values.
#include <optional>
#include <vector>

// A rectangle whose right and bottom are the first pixel outside it.
struct PixelBox {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// What a chart shows: the time window and the value range.
struct TrendWindow {
  double start = 0.0, end = 0.0;
  double minimum = -1.0, maximum = 1.0;
  double length() const { return end - start; }
  double span() const { return maximum - minimum; }
};

enum class TrendDrag { scroll, zoom };

class TrendScale {
 public:
  static constexpr int valueBandWidth = 30;
  static constexpr int timeBandHeight = 20;
  static constexpr int titleHeight = 20;

  struct GridLine {
    double at;  // value, or time in days
    int pixel;  // row, or column
  };
  struct Grid {
    double base = 0.0;  // the ladder's step
    double step = 0.0;  // the step between lines: a multiple of base at least one label apart
    std::vector<GridLine> lines;
  };

  // The picture's size inside a panel of width × height with the given border (2 ×
  // bevel width + border width): each side raised to at least 50 first.
  static int paintBoxLeft(int border) { return border + 2; }
  static int paintBoxWidth(int width, int border);
  static int paintBoxHeight(int height);

  TrendScale(int width, int height, const TrendWindow& window);

  const PixelBox& plot() const { return plot_; }
  const PixelBox& valueBand() const { return valueBand_; }
  const PixelBox& timeBand() const { return timeBand_; }
  const TrendWindow& window() const { return window_; }
  // Window length, value span and plot size all above zero.
  bool drawable() const;
  double pixelsPerDay() const { return pixelsPerDay_; }
  double pixelsPerValue() const { return pixelsPerValue_; }  // negative: values grow upward

  int column(double time) const;
  int row(double value) const;
  // A click counts strictly inside the plot; the time under the column.
  bool insidePlot(int x, int y) const;
  double timeAtColumn(int x) const;

  // The trend chart's value base: the ladder step 2, 5 or 10 × 10^e that spans a text line.
  double autoValueBase(int lineHeight) const;
  // Lines from the first multiple of the step at or above the minimum, upward while their
  // row lies below the band's top.
  Grid valueGrid(double base, int lineHeight) const;
  // The base is the first ladder step of seconds (1 s to 1 h) at least as wide as a label
  // and 10 pixels; lines rightward while their column lies left of the band's right.
  Grid timeGrid(int labelWidth) const;

  // A drag step of (dx, dy) pixels on a paint box of boxWidth × boxHeight: scrolling moves
  // window and range with the mouse; zooming narrows them to the right and up.
  static TrendWindow dragged(const TrendWindow& window, TrendDrag mode, int dx, int dy, int boxWidth,
                             int boxHeight);
  // Keypad plus (span × 0.75 while above 1 s) or minus (span × 1.5 while below 10 days)
  // around the selected time when above 0, else the middle; nothing past the limits.
  static std::optional<TrendWindow> keypadZoom(const TrendWindow& window, double selectedTime, bool plus);

 private:
  TrendWindow window_;
  PixelBox plot_, valueBand_, timeBand_;
  double pixelsPerDay_ = 0.0;
  double pixelsPerValue_ = 0.0;
};

// trunc toward zero of a pixel position, kept within a range that QPainter and int hold.
int pixelOf(double position);
