#include "TBeatAverager.h"

#include "TSignal.h"

TBeatAverager::TBeatAverager(TSignal* signal, TBeatList* beats, double window)
    : window(window),
      signal(signal),
      beatList(beats),
      length(static_cast<int>(0.8 * signal->getSampleRate())),
      fiducialOffset(static_cast<int>(0.3 * signal->getSampleRate())) {
  reset();
}

void TBeatAverager::reset() {
  beats.clear();
  averagedCount = 0;
  averages.fill(Vector(length));
}

bool TBeatAverager::addBeat(const TBeat& beat) {
  beats.push_back(beat);
  while (beats.size() > 1 && beat.time - beats.front().time >= window) beats.pop_front();
  recompute();
  return averagedCount > 0;
}

bool TBeatAverager::takesPart(const TBeat& beat) const {
  if (!beat.hasMeasure(referenceLead, TBeat::rWaveTime) || beat.getMeasure(referenceLead, TBeat::qrsPolarity) != 1.0)
    return false;
  const double rr = beat.getGlobalValue(TBeat::rrInterval);
  const double mean = beat.getGlobalValue(TBeat::meanRR);
  const double ratio = rr > 0 && mean > 0 ? rr / mean : 0.0;
  return rr > 0.2 && rr < 2.0 && ratio > 0.85 && ratio < 1.2;
}

void TBeatAverager::recompute() {
  const int channels = signal->getChannelCount();
  averages.fill(Vector(length));

  int best = -1;
  for (int c = 0; c < channels; ++c) {
    int count = 0;
    for (const TBeat& beat : beats)
      if (beat.hasMeasure(c, TBeat::rWaveTime) && beat.getMeasure(c, TBeat::qrsPolarity) == 1.0) ++count;
    if (count > best) {
      best = count;
      referenceLead = c;
    }
  }

  std::vector<const TBeat*> taking;
  for (const TBeat& beat : beats)
    if (takesPart(beat)) taking.push_back(&beat);
  averagedCount = static_cast<int>(taking.size());
  if (taking.empty()) return;

  const double weight = 1.0 / averagedCount;
  const int rate = signal->getSampleRate();
  Vector segment(length);
  for (const TBeat* beat : taking) {
    const int first = static_cast<int>((beat->getMeasure(referenceLead, TBeat::rWaveTime) - 0.3) * rate);
    for (int c = 0; c < channels; ++c) {
      signal->getSamples(c, first, length, segment.getData());
      double sum = 0.0;
      for (int i = 0; i < length; ++i) sum += segment[i];
      const double mean = sum / length;
      for (int i = 0; i < length; ++i) segment[i] -= mean;
      averages[c] = vectorAdd(averages[c], vectorScale(weight, segment));
    }
  }
}
