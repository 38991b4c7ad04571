/*
 * Reads the samples of the shown leads for one view and keeps them. update() compares a key of the
 * view with the last one and returns at once when they match; otherwise it reads envelopes when
 * compressed or raw samples when expanded. reference() works on the key that the last update()
 * left, so update() has to run first.
 */
#include "TLinearEcgTraces.h"

#include <climits>
#include <cstdint>

#include "TSignal.h"

namespace {

// Integer mean of the values that are not missing data; 0 when all are.
class Mean {
 public:
  void add(int value) {
    if (TLinearEcgGeometry::isGap(value)) return;
    sum += value;
    ++count;
  }
  int value() const { return count ? static_cast<int>(sum / count) : 0; }

 private:
  // 64 bits wide, so that the values of a long span cannot overflow the sum before the division.
  int64_t sum = 0;
  int64_t count = 0;
};

}  // namespace

void TLinearEcgTraces::update(const TLinearEcgGeometry& geometry) {
  TSignal* signal = geometry.getSignal();
  Key wanted{signal,
             signal ? signal->getSampleCount() : -1,
             geometry.firstSample(),
             geometry.spanSamples(),
             geometry.width(),
             geometry.expanded(),
             geometry.visibleChannels()};
  if (wanted == key) return;
  key = std::move(wanted);
  ++reads;
  current.clear();
  references.assign(signal ? signal->getChannelCount() : 0, INT_MIN);
  if (!signal || key.span <= 0 || key.width <= 0) return;
  const int W = key.width;
  for (int channel : key.channels) {
    Lead lead;
    lead.channel = channel;
    if (key.expanded) {
      lead.samples.resize(key.span + 2);
      Mean mean;
      // The two samples past the span are stored but left out of the mean, which so equals what
      // reference() would compute for the span.
      for (int u = 0; u < key.span + 2; ++u) {
        lead.samples[u] = signal->getSample(channel, key.first + u);
        if (u < key.span) mean.add(lead.samples[u]);
      }
      lead.mean = mean.value();
      references[channel] = lead.mean;
    } else {
      lead.mins.assign(W, 0);
      lead.maxs.assign(W, 0);
      signal->getChannel(channel)->getMinMaxEnvelope(key.first, key.span, lead.mins.data(), lead.maxs.data(),
                                                     0, W, false);
      Mean mean;
      // This is the mean of column midpoints, not of samples, so references keeps INT_MIN and
      // reference() reads the samples when asked. The shift rounds down: -4 and 1 give -2.
      for (int x = 0; x < W; ++x)
        if (!TLinearEcgGeometry::isGap(lead.mins[x])) mean.add((lead.mins[x] + lead.maxs[x]) >> 1);
      lead.mean = mean.value();
      for (int x = 0; x < W; ++x) {
        lead.mins[x] -= lead.mean;
        lead.maxs[x] -= lead.mean;
      }
    }
    current.push_back(std::move(lead));
  }
}

int TLinearEcgTraces::reference(int channel) {
  if (channel < 0 || channel >= static_cast<int>(references.size()) || key.span <= 0) return 0;
  if (references[channel] == INT_MIN) {
    Mean mean;
    for (int u = 0; u < key.span; ++u) mean.add(key.signal->getSample(channel, key.first + u));
    references[channel] = mean.value();
  }
  return references[channel];
}
