// A detection's QRS is like the last beats' whatever point of it the leads' detectors mark.
#include <gtest/gtest.h>

#include <cmath>

#include "QrsShapes.h"

namespace {

// A biphasic QRS slope (up then down) about `centre` samples after the shape's own centre.
QrsShapes::Shape qrsAt(const QrsShapes& shapes, int centre, double sign = 1.0) {
  QrsShapes::Shape shape;
  const int half = shapes.halfLength();
  for (int n = -half; n <= half; ++n) {
    const double x = (n - centre) / 3.0;
    shape[0].push_back(-sign * x * std::exp(-0.5 * x * x));
  }
  return shape;
}

TEST(QrsShapes, AQrsIsLikeTheLastBeatsWhereverItsFiducialPointFallsOnIt) {
  QrsShapes shapes(250);
  shapes.keep(qrsAt(shapes, 0));
  QrsShapes::Leads lead{};
  lead[0] = true;
  const struct {
    int offset;  // samples at 250/s
    double sign, least, most;
  } cases[] = {
      {0, 1.0, 0.99, 1.0},
      {8, 1.0, 0.99, 1.0},  // 32 ms: another lead's point on the same QRS
      {-8, 1.0, 0.99, 1.0},
      {0, -1.0, 0.0, 0.5},  // an inverted complex is another shape
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.offset);
    const double likeness = shapes.likeness(qrsAt(shapes, c.offset, c.sign), lead);
    EXPECT_GE(likeness, c.least);
    EXPECT_LE(likeness, c.most);
  }
}

}  // namespace
