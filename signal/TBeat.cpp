/*
 * Keeps the values of a beat and their presence flags in step: the setters write both, while the
 * getters return the stored value without looking at the flag, so an in-range measure that was not
 * set reads as -1.0.
 */
#include "TBeat.h"

#include "TSignal.h"

std::array<std::array<double, TBeat::measureCount>, TBeat::maxChannels> TBeat::filledMeasures() {
  std::array<std::array<double, measureCount>, maxChannels> values;
  for (auto& lead : values) lead.fill(-1.0);
  return values;
}

double TBeat::getGlobalValue(int i) const {
  return i >= 0 && i < globalValueCount ? globalValues[i] : 0.0;
}

void TBeat::setGlobalValue(int i, double v) {
  if (i < 0 || i >= globalValueCount) return;
  globalValues[i] = v;
  globalPresent[i] = true;
}

bool TBeat::inRange(int channel, int m) const {
  return signal && channel >= 0 && channel < signal->getChannelCount() && m >= 0 && m < measureCount;
}

bool TBeat::hasMeasure(int channel, int m) const {
  return inRange(channel, m) && measurePresent[channel][m];
}

double TBeat::getMeasure(int channel, int m) const {
  return inRange(channel, m) ? measures[channel][m] : 0.0;
}

void TBeat::setMeasure(int channel, int m, double v) {
  if (!inRange(channel, m)) return;
  measures[channel][m] = v;
  measurePresent[channel][m] = true;
}

// The presence test leaves the -1.0 of unset times alone; moved by 10 s it would become 9.0 and
// look like a real time. The duration stays as it is.
void TBeat::shiftTime(double dt) {
  time += dt;
  const int channels = signal ? signal->getChannelCount() : 0;
  for (int c = 0; c < channels; ++c)
    for (int m = fiducialTime; m <= tWaveTime; ++m)
      if (measurePresent[c][m]) measures[c][m] += dt;
}
