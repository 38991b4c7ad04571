/*
 * Runs a single kernel stage and exposes the ring it owns.
 */
#include "TECGLowpassStreamFilter.h"

#include "ECGFilterStages.h"

TECGLowpassStreamFilter::TECGLowpassStreamFilter(TSignal* input) : lowpass(ecgkernels::lowpass35Hz(), input) {
  output = lowpass.output.get();
}
