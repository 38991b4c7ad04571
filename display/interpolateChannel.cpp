/*
 * Steps through the input samples and, for each, computes the outputs assigned to it as weighted
 * sums of four neighbouring samples.
 */
#include "interpolateChannel.h"

#include <algorithm>
#include <vector>

#include "TChannel.h"
#include "TSignal.h"

void interpolateChannel(TChannel* channel, int first, int count, int firstOutput, int outputCount,
                        double* out) {
  if (count == 0 || outputCount == 0 || outputCount < count) return;
  TSignal* signal = channel->getSignal();
  // p[j] is sample first - 1 + j.
  std::vector<double> p(static_cast<size_t>(count) + 3);
  // One sample before the run and two after it, so that the last k, count - 1, still has its p[k +
  // 3].
  for (int j = 0; j < count + 3; ++j) p[j] = signal->getSample(channel->getIndex(), first - 1 + j);
  const int end = firstOutput + outputCount;
  int i = firstOutput;
  for (int k = 0; i < end; ++k) {
    // From firstOutput 0, count 3 and outputCount 10 give the stops 3, 6 and 10; output 3, at 0.9,
    // is computed with k = 1 and u = -0.1.
    const long long stop = firstOutput + static_cast<long long>(k + 1) * outputCount / count;
    const double p0 = p[k], p1 = p[k + 1], p2 = p[k + 2], p3 = p[k + 3];
    for (; i < std::min<long long>(stop, end); ++i) {
      // Position relative to sample first + k; the nodes lie at -1, 0, 1 and 2.
      const double u = static_cast<double>(i - firstOutput) * count / outputCount - k;
      const double a = u + 1.0, b = u - 1.0, c = u - 2.0;
      out[i] = -u * b * c / 6.0 * p0 + a * b * c / 2.0 * p1 - a * u * c / 2.0 * p2 + a * u * b / 6.0 * p3;
    }
  }
}
