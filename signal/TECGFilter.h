#pragma once
// Filter chain over a stored signal: the noise stage, then the baseline stage, as
// generated signals computed on demand. The settings are read once, at construction;
// `output` is the last stage's signal, or the source when both stages are off.
#include <memory>

#include "TConvolutionFilter.h"
#include "TGeneratedSignal.h"

class TECGFilter {
 public:
  explicit TECGFilter(TSignal* source);
  TECGFilter(const TECGFilter&) = delete;
  TECGFilter& operator=(const TECGFilter&) = delete;

  TSignal* output;

 private:
  // Destroyed filters first, then signals, each before the signal it observes.
  std::unique_ptr<TGeneratedSignal<short, short>> noiseSignal;
  std::unique_ptr<TGeneratedSignal<short, short>> baselineSignal;
  std::unique_ptr<TConvolutionFilter<short, short>> baselineFilter;
  std::unique_ptr<TConvolutionFilter<short, short>> noiseFilter;
};
