#pragma once
// One lead's averaged beats as the live window's averaged-beat panels draw them: inside a
// white rounded box with a margin of 5 pixels, the beat window of 0.8 s at 25 mm/s and
// 10 mm/mV, the current average in black over the beat stored for the first closed stage
// in green, the manual ST calipers as grey lines, the latest ST level and the lead name.
#include <QRect>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QPainter;

class AveragedBeatPainter {
 public:
  struct Beat {
    std::vector<double> current;                 // converter units, n samples
    std::vector<double> reference;               // empty before the first stage has closed
    int fiducial = 0;                            // samples
    std::optional<std::array<int, 3>> calipers;  // ISO, J and ST in samples from the fiducial point
    std::optional<double> stLevel;               // mm
    std::string name;
  };

  // `range`: the recording's physical range (maximum - minimum); `bits`: the resolution
  // of the stored averaged beats.
  AveragedBeatPainter(double range, int bits) : range(range), bits(bits) {}

  // A baseline offset of 0 is set to the middle of the plot first.
  void draw(QPainter& painter, const QRect& box, const Beat& beat, int& baselineOffset) const;

  // Pixel row of a value in a box at `top` whose plot is `plotWidth` wide.
  int y(double value, int top, int plotWidth, int baselineOffset) const;
  // Pixel column of sample i of n in a box at `left`.
  static int x(int i, int n, int left, int plotWidth) { return i * plotWidth / n + left + 5; }

 private:
  void drawTrace(QPainter& painter, const QRect& box, const std::vector<double>& values, int n,
                 int baselineOffset) const;

  double range;
  int bits;
};
