#pragma once
// Filter chain over the live signal: the noise stage, then the baseline stage, as
// stream filters into rings of 100 input blocks. The settings are read once, at
// construction; `output` is the last stage's ring, or the input when both are off.
// Filtered samples keep the index of their input sample and become available 54
// (notch), 31 (low-pass) and 191 (baseline) samples later, added along the chain.
#include <memory>

#include "TBufferedSignal.h"
#include "TStreamFilter.h"

class TECGStreamFilter {
 public:
  explicit TECGStreamFilter(TSignal* input);
  TECGStreamFilter(const TECGStreamFilter&) = delete;
  TECGStreamFilter& operator=(const TECGStreamFilter&) = delete;

  // Runs the noise stage, then the baseline stage, over the new input samples.
  void process();

  TSignal* output;

  // One stage: a stream filter (of `kernel`) from `input` into a new ring with the
  // input's block size, rate, resolution, range and lead names.
  struct Stage {
    Stage(std::unique_ptr<TStreamFilter> stageFilter, TSignal* input);
    Stage(const std::vector<double>& kernel, TSignal* input);
    std::unique_ptr<TStreamFilter> filter;
    std::unique_ptr<TBufferedSignal<short>> output;
  };

 private:
  std::unique_ptr<Stage> baseline;
  std::unique_ptr<Stage> noise;
};
