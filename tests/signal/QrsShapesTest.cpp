// A detection's QRS is like the last beats' whatever point of it the leads' detectors mark.
#include <gtest/gtest.h>

#include <cmath>

#include "QrsShapes.h"

namespace {

// A biphasic QRS slope (up then down) about `centre` samples after the shape's own centre,
// `width` samples wide.
QrsShapes::Shape qrsAt(const QrsShapes& shapes, int centre, double sign = 1.0, double width = 3.0) {
  QrsShapes::Shape shape;
  const int half = shapes.halfLength();
  for (int n = -half; n <= half; ++n) {
    const double x = (n - centre) / width;
    shape[0].push_back(-sign * x * std::exp(-0.5 * x * x));
  }
  return shape;
}

// Slopes of noise: a fixed pseudo-random sequence per seed.
QrsShapes::Shape noise(const QrsShapes& shapes, unsigned seed) {
  QrsShapes::Shape shape;
  for (int n = -shapes.halfLength(); n <= shapes.halfLength(); ++n) {
    seed = seed * 1103515245u + 12345u;
    shape[0].push_back(static_cast<double>((seed >> 16) & 0x7fff) / 0x7fff - 0.5);
  }
  return shape;
}

TEST(QrsShapes, AQrsIsLikeTheLastBeatsWhereverItsFiducialPointFallsOnIt) {
  QrsShapes shapes(250);
  QrsShapes::Leads lead{};
  lead[0] = true;
  shapes.keep(qrsAt(shapes, 0), lead);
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

TEST(QrsShapes, AnEctopicShapeSeenAFewTimesOutlastsManySinusBeatsAndShapesSeenOnce) {
  QrsShapes shapes(250);
  QrsShapes::Leads lead{};
  lead[0] = true;
  const QrsShapes::Shape sinus = qrsAt(shapes, 0), ectopic = qrsAt(shapes, 0, -1.0, 8.0);
  for (int i = 0; i < 10; ++i) shapes.keep(sinus, lead);
  ASSERT_LT(shapes.likeness(ectopic, lead), 0.5);
  for (int i = 0; i < 2; ++i) shapes.keep(ectopic, lead);
  for (unsigned seed = 1; seed <= 6; ++seed) shapes.keep(noise(shapes, seed), lead);
  for (int i = 0; i < 10; ++i) shapes.keep(sinus, lead);
  EXPECT_GE(shapes.likeness(sinus, lead), 0.99);
  EXPECT_GE(shapes.likeness(ectopic, lead), 0.99);
  // Noise kept once has given way to the next noise kept once, and the last is forgotten.
  for (unsigned seed = 1; seed <= 6; ++seed)
    EXPECT_LT(shapes.likeness(noise(shapes, seed), lead), 0.8) << seed;
}

}  // namespace
