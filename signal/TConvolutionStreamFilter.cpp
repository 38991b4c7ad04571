#include "TConvolutionStreamFilter.h"

#include <cmath>

#include "ConvolutionKernel.h"
#include "FilterOutput.h"
#include "TSignal.h"

template <typename In, typename Out>
TConvolutionStreamFilter<In, Out>::TConvolutionStreamFilter(const double* coefficients, int tapCount)
    : coefficients(coefficients, coefficients + tapCount) {}

template <typename In, typename Out>
void TConvolutionStreamFilter<In, Out>::process() {
  const int taps = getTapCount();
  const int half = taps / 2;
  const int channels = input->getChannelCount();
  const int count = input->getSampleCount() - half - processed;
  if (count <= 0) return;

  // Each channel's input from the first sample the first new output needs, read as
  // getSample reads it (truncated toward zero): the last taps - 1 samples are kept
  // from the previous call (they are still in the input then) and only the new ones
  // are read. Then every new output at once.
  const int first = processed + half - (taps - 1);
  const int held = windows.empty() ? 0 : taps - 1;
  windows.resize(channels);
  sums.resize(static_cast<std::size_t>(channels) * count);
  for (int c = 0; c < channels; ++c) {
    std::vector<double>& window = windows[c];
    window.resize(static_cast<std::size_t>(count) + taps - 1);
    input->getSamples(c, first + held, count + taps - 1 - held, window.data() + held);
    for (std::size_t i = held; i < window.size(); ++i) window[i] = std::trunc(window[i]);
    convolution::run(coefficients.data(), taps, window.data(), count,
                     sums.data() + static_cast<std::size_t>(c) * count);
    window.erase(window.begin(), window.end() - (taps - 1));
  }

  outputs.resize(sums.size());
  std::vector<const Out*> perChannel(channels);
  for (int c = 0; c < channels; ++c) {
    const std::size_t from = static_cast<std::size_t>(c) * count;
    for (int b = 0; b < count; ++b) outputs[from + b] = toFilterOutput<Out>(sums[from + b]);
    perChannel[c] = outputs.data() + from;
  }
  output->appendChannels(perChannel.data(), count);
  processed += count;
}

template class TConvolutionStreamFilter<short, short>;
template class TConvolutionStreamFilter<short, double>;
