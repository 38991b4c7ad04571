/*
 * Feeds the input samples that arrived since the last call through each channel's three cascaded
 * running sums and appends the outputs they complete, with sums and rings kept between calls so
 * that the signal may arrive in pieces of any size.
 */
#include "TBaselineStreamFilter.h"

#include <algorithm>
#include <cmath>

#include "FilterOutput.h"
#include "TSignal.h"

void TBaselineStreamFilter::process() {
  const int total = input->getSampleCount();
  const int count = total - read;
  if (count <= 0) return;
  const int channelCount = input->getChannelCount();
  channels.resize(channelCount);
  outputs.resize(channelCount);
  samples.resize(count);
  const int produced = std::max(0, total - delay - processed);
  std::vector<const short*> perChannel(channelCount);
  for (int c = 0; c < channelCount; ++c) {
    Channel& k = channels[c];
    std::vector<short>& out = outputs[c];
    out.clear();
    input->getSamples(c, read, count, samples.data());
    for (int b = 0; b < count; ++b) {
      const int n = read + b;
      const long long x = static_cast<long long>(std::trunc(samples[b]));
      // Early in the signal n - run is negative, yet the mask still finds a slot not written so
      // far: n = 0 gives (0 - 128) & 255 = 128, which holds 0.
      const int at = n & (ring - 1), gone = (n - run) & (ring - 1);
      k.sum1 += x - k.inputs[gone];
      k.inputs[at] = x;
      k.sum2 += k.sum1 - k.sums1[gone];
      k.sums1[at] = k.sum1;
      k.sum3 += k.sum2 - k.sums2[gone];
      k.sums2[at] = k.sum2;
      if (n >= delay) {
        const double centre = static_cast<double>(k.inputs[(n - delay) & (ring - 1)]);
        out.push_back(toFilterOutput<short>(centre - std::ldexp(static_cast<double>(k.sum3), -21)));
      }
    }
    perChannel[c] = out.data();
  }
  read = total;
  if (produced == 0) return;
  output->appendChannels(perChannel.data(), produced);
  processed += produced;
}
