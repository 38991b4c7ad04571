/*
 * Keeps two running means side by side, so that value() can choose between them at any moment.
 */
#include "StageSTMean.h"

namespace {

// Running mean over the values received so far.
void addToMean(double& mean, int& count, double value) {
  // A mean of 2 over 3 readings, given 6, becomes (3 * 2 + 6) / 4 = 3.
  mean = (count * mean + value) / (count + 1);
  ++count;
}

}  // namespace

void StageSTMean::add(double value, bool isPrecise, double span) {
  addToMean(all, allCount, value);
  if (!isPrecise) return;
  addToMean(precise, preciseCount, value);
  preciseSpan += span;
}

double StageSTMean::value(double window) const {
  return preciseSpan >= window ? precise : all;
}
