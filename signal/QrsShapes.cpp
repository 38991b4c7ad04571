/*
 * Scores how well a beat's slopes agree with a few learned running means, and updates those means
 * from the beats the caller keeps. bestShift does the comparing for both sides: match takes its
 * best result over the morphologies, while keep uses its likeness to choose the mean to update.
 * Scoring changes nothing; keep alone moves the means and the count that ages them.
 */
#include "QrsShapes.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double halfWidth = 0.06;   // s
constexpr double shiftWidth = 0.04;  // s
// A morphology is the running mean of the last 8 shapes at least this like it.
constexpr std::size_t meanLength = 8;
constexpr std::size_t mostMorphologies = 4;

}  // namespace

QrsShapes::QrsShapes(int rate)
    : half(static_cast<int>(halfWidth * rate)), maxShift(std::max(1, static_cast<int>(shiftWidth * rate))) {}

// Slides shape against the fixed middle of other and pools the leads into one normalised product,
// so steeper leads weigh more. Each lead compared must hold 2 * (half + maxShift) + 1 samples: at
// 250 Hz, 15 and 10 give 51. Without a positive correlation the result stays at likeness 0, shift
// 0.
QrsShapes::Match QrsShapes::bestShift(const Shape& shape, const Shape& other, const Leads& leads) const {
  Match best;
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
    if (own > 0 && theirs > 0 && product / std::sqrt(own * theirs) > best.likeness)
      best = {product / std::sqrt(own * theirs), shift};
  }
  return best;
}

QrsShapes::Match QrsShapes::match(const Shape& shape, const Leads& leads) const {
  Match best;
  for (const Morphology& m : morphologies)
    if (m.beats > 1 || keptCount - m.lastKept < meanLength) {
      const Match other = bestShift(shape, m.mean, leads);
      if (other.likeness > best.likeness) best = other;
    }
  return best;
}

void QrsShapes::keep(const Shape& shape, const Leads& leads) {
  ++keptCount;
  Morphology* nearest = nullptr;
  double nearestLikeness = 0.0;
  for (Morphology& m : morphologies) {
    // Morphologies that match passes over are compared too, so a shape seen once long ago can
    // still gain its second beat.
    const double likeness = correlation(shape, m.mean, leads);
    if (likeness > nearestLikeness) {
      nearestLikeness = likeness;
      nearest = &m;
    }
  }
  if (nearest && nearestLikeness >= sameMorphology) {
    nearest->beats = std::min(nearest->beats + 1, meanLength);
    // The weight falls from 1/2 at the second beat to 1/8 at the eighth and stays there, so older
    // shapes fade gradually.
    const double weight = 1.0 / static_cast<double>(nearest->beats);
    for (int c = 0; c < maxLeads; ++c)
      for (std::size_t n = 0; leads[c] && n < shape[c].size() && n < nearest->mean[c].size(); ++n)
        nearest->mean[c][n] += weight * (shape[c][n] - nearest->mean[c][n]);
    nearest->lastKept = keptCount;
    return;
  }
  if (morphologies.size() < mostMorphologies) {
    morphologies.push_back({shape, 1, keptCount});
    return;
  }
  // A shape seen once is likelier noise than one seen often; of equals, the one seen longest ago goes.
  *std::min_element(morphologies.begin(), morphologies.end(), [](const Morphology& a, const Morphology& b) {
    return a.beats != b.beats ? a.beats < b.beats : a.lastKept < b.lastKept;
  }) = {shape, 1, keptCount};
}
