#pragma once
// Mains hum taken out of the leads. Over seconds the grid's hum is one steady sine, at one
// frequency in every lead, within half a hertz of the grid's nominal one, while the P and T
// waves hold nothing near it: the sine is fitted by least squares where the leads hold only
// such waves (a notch filter short enough to follow the grid would ring with each QRS over
// the P wave).
#include <vector>

// Takes out of each of `leads` (at `rate` Hz) the sine near `mains` Hz that best fits the
// samples `outsideQrs` marks less those near a pacing spike, at the frequency where such sines
// explain the most over the leads, where its amplitude is at least `least`; nothing when those
// samples span less than a second.
void takeOutMainsHum(std::vector<std::vector<double>>& leads, double rate, double mains,
                     const std::vector<bool>& outsideQrs, double least);
