/*
 * Checks the vector arithmetic used for filtering: a table of small hand-computed cases, value
 * semantics, a long convolution against a plain loop, and size errors. The cases build inputs with
 * make, and the table reads results back with values, so whole outputs are compared at once.
 * Comparisons are exact, with no tolerance for rounding.
 */
#include "Vector.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ErgoError.h"

namespace {

// The parameter dies on return, so the tests rely on the Vector holding its own copy of the
// numbers.
Vector make(std::vector<double> values) {
  return Vector(static_cast<int>(values.size()), values.data());
}

std::vector<double> values(const Vector& v) {
  return {v.getData(), v.getData() + v.getSize()};
}

// The operation is stored as a callable so that it runs inside the loop, under the trace that
// names its case.
struct OperationCase {
  const char* name;
  std::function<Vector()> operation;
  std::vector<double> expected;
};

TEST(Vector, OperationsGiveTheirTabulatedResults) {
  const OperationCase cases[] = {
      {"add",
       [] {
         return vectorAdd(make({1, 2, 3}), make({10, 20, 30}));
       },
       {11, 22, 33}},
      {"scale",
       [] {
         return vectorScale(0.5, make({2, -4, 6}));
       },
       {1, -2, 3}},
      {"convolve",
       [] {
         // Full convolution gives 2 + 3 - 1 = 4 outputs: 1, 1+2, 1+2, 2.
         return vectorConvolve(make({1, 2}), make({1, 1, 1}));
       },
       {1, 3, 3, 2}},
      {"convolve short by long",
       [] {
         return vectorConvolve(make({2}), make({1, 2, 3}));
       },
       {2, 4, 6}},
      {"convolve long by short",
       [] {
         // Each output is x[k] - x[k-1], which is 1 along the ramp; the eleventh has only the tail
         // term, 10 * -1 = -10.
         return vectorConvolve(make({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}), make({1, -1}));
       },
       {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -10}},
      {"upsample",
       [] {
         return vectorUpsample(make({1, 2, 3}));
       },
       {1, 0, 2, 0, 3}},
      {"downsample odd",
       [] {
         return vectorDownsample(make({1, 2, 3, 4, 5}));
       },
       {1, 3, 5}},
      {"downsample even",
       [] {
         return vectorDownsample(make({1, 2, 3, 4}));
       },
       {1, 3}},
      {"shift later",
       [] {
         return vectorShift(make({1, 2, 3, 4}), 1);
       },
       {0, 1, 2, 3}},
      {"shift earlier",
       [] {
         return vectorShift(make({1, 2, 3, 4}), -2);
       },
       {3, 4, 0, 0}},
      {"shift by the size",
       [] {
         return vectorShift(make({1, 2, 3}), 3);
       },
       {0, 0, 0}},
      {"default", [] { return Vector(); }, std::vector<double>(10, 0.0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(values(c.operation()), c.expected);
  }
}

TEST(Vector, IsAValue) {
  Vector a = make({1, 2});
  Vector b = a;
  b[0] = 5;
  EXPECT_EQ(a[0], 1);
  a = b;
  EXPECT_EQ(a[0], 5);
}

TEST(Vector, LongConvolutionSumsEachOutputInTapOrder) {
  // The blocked kernel must give exactly the plain loop's sums.
  std::vector<double> a(750), b(48);
  // Division by 7 and the reciprocals below give fractions that doubles cannot hold exactly, so a
  // different order of addition could change the last bits of a sum.
  for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<double>((i * 7919) % 1000) / 7.0 - 60.0;
  for (std::size_t j = 0; j < b.size(); ++j) b[j] = 1.0 / (3.0 + static_cast<double>(j));
  const Vector r = vectorConvolve(make(a), make(b));
  // 750 + 48 - 1 outputs.
  ASSERT_EQ(r.getSize(), 797);
  for (int i = 0; i < r.getSize(); ++i) {
    // Terms are added from tap 0 upwards; a kernel that sums in another order may fail the exact
    // comparison.
    double sum = 0.0;
    for (int j = 0; j < 48; ++j)
      if (i - j >= 0 && i - j < 750) sum += a[i - j] * b[j];
    ASSERT_EQ(r[i], sum) << i;
  }
}

TEST(Vector, SizeChecksThrowTheFailedCondition) {
  try {
    vectorAdd(make({1, 2, 3}), make({1, 2, 3, 4}));
    FAIL();
  } catch (const ErgoError& e) {
    EXPECT_STREQ(e.what(), "v1.size == v2.size");
  }
  EXPECT_THROW(Vector(0), ErgoError);
  const double one = 1;
  // The data pointer is valid here, so the negative size is the only thing to reject.
  EXPECT_THROW(Vector(-1, &one), ErgoError);
}

}  // namespace
