/*
 * Builds the chain once, in the constructor: each enabled stage wraps the current output and then
 * replaces it, so the baseline stage reads noise-filtered samples when both are on.
 */
#include "TECGFilter.h"

#include "ECGFilterStages.h"

namespace {

void addStage(const std::vector<double>& kernel, TSignal*& output,
              std::unique_ptr<TConvolutionFilter<short, short>>& filter,
              std::unique_ptr<TGeneratedSignal<short, short>>& signal) {
  // The signal below gets only a raw pointer, so the filter must exist first.
  filter = std::make_unique<TConvolutionFilter<short, short>>(kernel.data(), static_cast<int>(kernel.size()));
  signal = std::make_unique<TGeneratedSignal<short, short>>(output, filter.get());
  ECGFilterStages::copyLook(*output, *signal);
  output = signal.get();
}

}  // namespace

TECGFilter::TECGFilter(TSignal* source) : output(source) {
  const ECGFilterStages stages = ECGFilterStages::fromSettings();
  if (stages.noise) addStage(*stages.noise, output, noiseFilter, noiseSignal);
  if (stages.baseline) addStage(ecgkernels::baseline(), output, baselineFilter, baselineSignal);
}
