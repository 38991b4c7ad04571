#pragma once
// The baseline stage as a stream filter: output i = x(i) - T(i + 191) / 2^21, T the sum of
// three cascaded 128-sample runs of the input, which is the convolution with
// ecgkernels::baseline() sample for sample (16-bit inputs make every term and partial sum of
// that convolution exact in double, so running sums in whole numbers give the same outputs)
// at three additions a sample instead of 382 products. Like TConvolutionStreamFilter, output i
// comes once input i + 191 has arrived, samples before the start read as 0, inputs are
// truncated toward zero and outputs saturate to -32768..32767.
#include <array>
#include <vector>

#include "ECGFilterStages.h"
#include "TStreamFilter.h"

class TBaselineStreamFilter : public TStreamFilter {
 public:
  void process() override;

  static constexpr int run = ecgkernels::baselineRun;
  static constexpr int delay = ecgkernels::baselineCentre;

 private:
  static constexpr int ring = 256;  // holds the last `delay` inputs and `run` sums; a power of 2
  struct Channel {
    long long sum1 = 0, sum2 = 0, sum3 = 0;
    std::array<long long, ring> inputs{}, sums1{}, sums2{};
  };
  std::vector<Channel> channels;
  int read = 0;  // input samples taken so far
  std::vector<double> samples;
  std::vector<std::vector<short>> outputs;
};
