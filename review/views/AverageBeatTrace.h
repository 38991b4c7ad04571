#pragma once
// Where the samples of an averaged beat's 0.8 s window fall in a rectangle: sample i of n at
// left + width x i / n, and the height above the middle such that 1 mV spans the pixels of
// 0.4 s (10 mm/mV at 25 mm/s), rounded toward minus infinity.
#include <QPolygon>
#include <QRect>

#include <vector>

class AverageBeatTrace {
 public:
  // `rangeMillivolts`: the physical range of the study signal (maximum - minimum); `bits`:
  // the resolution of the averaged-beat signal, whose raw samples these are.
  static QPolygon points(const std::vector<double>& samples, const QRect& rect, double rangeMillivolts,
                         int bits);
};
