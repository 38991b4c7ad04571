#include "AverageBeatTrace.h"

#include "AverageBeatMeasures.h"

QPolygon AverageBeatTrace::points(const std::vector<double>& samples, const QRect& rect,
                                  double rangeMillivolts, int bits) {
  const int n = static_cast<int>(samples.size());
  const int w = rect.width();
  // The pixels of 0.4 s per millivolt of range.
  const double e = w / AverageBeatMeasures::windowSeconds * 0.2 * 2 * rangeMillivolts;
  const int middle = rect.top() + rect.height() / 2;
  QPolygon line(n);
  for (int i = 0; i < n; ++i) {
    // Shifted as the integer it is, so that negative heights round toward minus infinity.
    const long long height = static_cast<long long>(e * samples[i]) >> bits;
    line[i] = QPoint(rect.left() + w * i / n, middle - static_cast<int>(height));
  }
  return line;
}
