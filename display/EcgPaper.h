#pragma once
// Geometry of the ECG paper under both ECG controls. The host gives a view time (the
// seconds a picture spans at 25 mm/s, kept within 1..60 s), a width unit of 25 / paper
// speed in mm/s and a height unit of 10 / gain in mm/mV. The picture then spans view time
// x width unit seconds, one 5 mm square is 0.2 x width / view time pixels whatever the
// paper speed, and 10 mm (1 mV at height unit 1) is twice that.
#include <vector>

class QColor;
class QPainter;

class EcgPaper {
 public:
  // What the grid draws between the 5 mm lines.
  enum class MinorGrid { none, dots, dottedLines };

  static constexpr double minViewTime = 1.0;
  static constexpr double maxViewTime = 60.0;
  // Below 1 s, or not a number, gives 1 s; above 60 s gives 60 s.
  static double clampViewTime(double seconds);
  static double widthUnitForSpeed(double millimetresPerSecond) { return 25.0 / millimetresPerSecond; }
  static double heightUnitForGain(double millimetresPerMillivolt) { return 10.0 / millimetresPerMillivolt; }

  // Dotted 1 mm lines from a 50 px square up, 1 mm dots from 20 px up.
  static MinorGrid minorGridFor(double bigSquare);
  // Solid 5 mm lines from a 10 px square up; below that the paper is blank.
  static bool majorLinesFor(double bigSquare) { return bigSquare >= 10.0; }
  // The pixels of a family of grid lines: the step accumulated from 0 while below the
  // limit, each position at trunc(position + 0.5).
  static std::vector<int> linePositions(double step, int limit);

  EcgPaper() = default;
  // The view time is clamped as above.
  EcgPaper(int width, int height, double viewTime, double widthUnit, double heightUnit);

  int width() const { return width_; }
  int height() const { return height_; }
  double viewTime() const { return viewTime_; }
  double widthUnit() const { return widthUnit_; }
  double heightUnit() const { return heightUnit_; }
  // Seconds across the picture; 0 when the width unit is 0.
  double viewDuration() const { return viewTime_ * widthUnit_; }
  // 5 mm and 1 mm in pixels.
  double bigSquare() const { return 0.2 * width_ / viewTime_; }
  double smallSquare() const { return 0.2 * bigSquare(); }
  // 10 mm in whole pixels: the height of 1 mV at height unit 1.
  int pixelsPerMillivolt() const { return static_cast<int>(2.0 * bigSquare()); }
  MinorGrid minorGrid() const { return minorGridFor(bigSquare()); }
  bool majorLines() const { return majorLinesFor(bigSquare()); }

  // Fills the picture's rectangle at the painter's origin with the background and draws
  // the grid from its top-left corner: minor lines or dots first, then the 5 mm lines,
  // each 1 px wide in the grid colour.
  void draw(QPainter& painter, const QColor& background, const QColor& grid) const;

 private:
  int width_ = 0;
  int height_ = 0;
  double viewTime_ = 10.0;
  double widthUnit_ = 1.0;
  double heightUnit_ = 1.0;
};
