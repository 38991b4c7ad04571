#include "TConvolutionStreamFilter.h"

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
  const int available = input->getSampleCount();
  std::vector<Out> frame(channels);
  std::vector<const Out*> perChannel(channels);
  for (int c = 0; c < channels; ++c) perChannel[c] = &frame[c];
  while (processed < available - half) {
    for (int c = 0; c < channels; ++c) {
      double s = 0.0;
      for (int j = 0; j < taps; ++j) s += coefficients[j] * input->getSample(c, processed + half - j);
      frame[c] = toFilterOutput<Out>(s);
    }
    output->appendChannels(perChannel.data(), 1);
    ++processed;
  }
}

template class TConvolutionStreamFilter<short, short>;
template class TConvolutionStreamFilter<short, double>;
