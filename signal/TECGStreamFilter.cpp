/*
 * Chains up to two stages, each owning its filter and the ring it fills. The constructor passes
 * the current output to each enabled stage as input and then moves on to that stage's ring;
 * process() later drives the stages in the same order.
 */
#include "TECGStreamFilter.h"

#include "ECGFilterStages.h"
#include "TBaselineStreamFilter.h"
#include "TConvolutionStreamFilter.h"

TECGStreamFilter::Stage::Stage(const std::vector<double>& kernel, TSignal* input)
    : Stage(std::make_unique<TConvolutionStreamFilter<short, short>>(kernel.data(),
                                                                     static_cast<int>(kernel.size())),
            input) {}

TECGStreamFilter::Stage::Stage(std::unique_ptr<TStreamFilter> stageFilter, TSignal* input)
    : filter(std::move(stageFilter)),
      output(std::make_unique<TBufferedSignal<short>>(input->getBlockSize(), 100 * input->getBlockSize(),
                                                      input->getChannelCount(), input->getSampleRate())) {
  ECGFilterStages::copyLook(*input, *output);
  // process() reads the input and appends to the output, so both are set before a stage can run.
  filter->setInput(input);
  filter->setOutput(output.get());
}

TECGStreamFilter::TECGStreamFilter(TSignal* input) : output(input) {
  const ECGFilterStages stages = ECGFilterStages::fromSettings();
  if (stages.noise) {
    noise = std::make_unique<Stage>(*stages.noise, output);
    output = noise->output.get();
  }
  if (stages.baseline) {
    baseline = std::make_unique<Stage>(std::make_unique<TBaselineStreamFilter>(), output);
    output = baseline->output.get();
  }
}

// With both stages on, the reverse order would show the baseline stage the new noise-filtered
// samples only one call later.
void TECGStreamFilter::process() {
  if (noise) noise->filter->process();
  if (baseline) baseline->filter->process();
}
