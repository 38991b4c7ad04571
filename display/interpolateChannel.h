#pragma once
// Resampling of a run of a channel's samples to a given number of output values, for the
// ECG controls' one-point-per-column drawing.
class TChannel;

// Four-point (cubic Lagrange) interpolation of `count` samples from `first` into the
// `outputCount` values out[firstOutput .. firstOutput + outputCount - 1]. Output i lies at
// (i - firstOutput) x count / outputCount samples after `first` and follows the cubic
// through the samples around it; samples the signal does not hold read as 0. Writes
// nothing when either count is 0 or there are fewer outputs than samples.
void interpolateChannel(TChannel* channel, int first, int count, int firstOutput, int outputCount,
                        double* out);
