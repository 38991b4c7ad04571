#include "TLinearEcgTraces.h"

#include <climits>
#include <cstdint>

#include "TSignal.h"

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
  if (!signal || key.span <= 0) return;
  const int W = key.width;
  for (int channel : key.channels) {
    Lead lead;
    lead.channel = channel;
    if (key.expanded) {
      lead.samples.resize(key.span + 1);
      int64_t sum = 0;
      for (int u = 0; u <= key.span; ++u) {
        lead.samples[u] = signal->getSample(channel, key.first + u);
        if (u < key.span) sum += lead.samples[u];
      }
      lead.mean = static_cast<int>(sum / key.span);
      references[channel] = lead.mean;
    } else {
      lead.mins.assign(W, 0);
      lead.maxs.assign(W, 0);
      signal->getChannel(channel)->getMinMaxEnvelope(key.first, key.span, lead.mins.data(), lead.maxs.data(),
                                                     0, W, false);
      int64_t sum = 0;
      for (int x = 0; x < W; ++x) sum += (lead.mins[x] + lead.maxs[x]) >> 1;
      lead.mean = static_cast<int>(sum / W);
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
    int64_t sum = 0;
    for (int u = 0; u < key.span; ++u) sum += key.signal->getSample(channel, key.first + u);
    references[channel] = static_cast<int>(sum / key.span);
  }
  return references[channel];
}
