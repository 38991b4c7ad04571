#include "QrsShapes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double halfWidth = 0.06;   // s
constexpr double shiftWidth = 0.04;  // s
constexpr std::size_t keptBeats = 8;
// The usual shape averages the kept shapes this like it, each with this weight.
constexpr double usualLikeness = 0.8;
constexpr double usualWeight = 0.125;

}  // namespace

QrsShapes::QrsShapes(int rate)
    : half(static_cast<int>(halfWidth * rate)), maxShift(std::max(1, static_cast<int>(shiftWidth * rate))) {}

double QrsShapes::correlation(const Shape& shape, const Shape& other, const Leads& leads) const {
  double best = 0.0;
  const int length = 2 * half + 1;
  for (int shift = -maxShift; shift <= maxShift; ++shift) {
    double product = 0.0, own = 0.0, theirs = 0.0;
    for (int c = 0; c < maxLeads; ++c) {
      if (!leads[c] || shape[c].empty() || other[c].empty()) continue;
      const double* a = shape[c].data() + maxShift + shift;
      const double* b = other[c].data() + maxShift;
      for (int n = 0; n < length; ++n) {
        product += a[n] * b[n];
        own += a[n] * a[n];
        theirs += b[n] * b[n];
      }
    }
    if (own > 0 && theirs > 0) best = std::max(best, product / std::sqrt(own * theirs));
  }
  return best;
}

double QrsShapes::likeness(const Shape& shape, const Leads& leads) const {
  double best = usual ? correlation(shape, *usual, leads) : 0.0;
  for (const Shape& other : kept) best = std::max(best, correlation(shape, other, leads));
  return best;
}

void QrsShapes::keep(const Shape& shape) {
  kept.push_back(shape);
  if (kept.size() > keptBeats) kept.pop_front();
  Leads all;
  all.fill(true);
  if (!usual) {
    usual = shape;
    unlikeInRow = 0;
  } else if (correlation(shape, *usual, all) >= usualLikeness) {
    for (int c = 0; c < maxLeads; ++c)
      for (std::size_t n = 0; n < shape[c].size() && n < (*usual)[c].size(); ++n)
        (*usual)[c][n] += usualWeight * (shape[c][n] - (*usual)[c][n]);
    unlikeInRow = 0;
  } else if (++unlikeInRow >= keptBeats) {
    usual = shape;  // the rhythm changed
    unlikeInRow = 0;
  }
}
