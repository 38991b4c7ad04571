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
  beats.push_back(Entry{beat, -1, {}});
  while (beats.size() > 1 && beat.time - beats.front().beat.time >= window) beats.pop_front();
  recompute();
  return averagedCount > 0;
}

bool TBeatAverager::takesPart(const TBeat& beat) const {
  if (!beat.hasMeasure(referenceLead, TBeat::rWaveTime) ||
      beat.getMeasure(referenceLead, TBeat::qrsPolarity) != 1.0)
    return false;
  const double rr = beat.getGlobalValue(TBeat::rrInterval);
  const double mean = beat.getGlobalValue(TBeat::meanRR);
  const double ratio = rr > 0 && mean > 0 ? rr / mean : 0.0;
  return rr > 0.2 && rr < 2.0 && ratio > 0.85 && ratio < 1.2;
}

const std::vector<Vector>& TBeatAverager::segmentsOf(Entry& entry) {
  if (entry.segmentLead == referenceLead) return entry.segments;
  const int rate = signal->getSampleRate();
  const int first = static_cast<int>((entry.beat.getMeasure(referenceLead, TBeat::rWaveTime) - 0.3) * rate);
  entry.segments.assign(signal->getChannelCount(), Vector(length));
  for (int c = 0; c < signal->getChannelCount(); ++c) {
    Vector& segment = entry.segments[c];
    signal->getSamples(c, first, length, segment.getData());
    double sum = 0.0;
    for (int i = 0; i < length; ++i) sum += segment[i];
    const double mean = sum / length;
    for (int i = 0; i < length; ++i) segment[i] -= mean;
  }
  // A segment that reaches past the samples held yet is read again next time.
  entry.segmentLead = first + length <= signal->getSampleCount() ? referenceLead : -1;
  return entry.segments;
}

void TBeatAverager::recompute() {
  const int channels = signal->getChannelCount();
  averages.fill(Vector(length));

  int best = -1;
  for (int c = 0; c < channels; ++c) {
    int count = 0;
    for (const Entry& entry : beats)
      if (entry.beat.hasMeasure(c, TBeat::rWaveTime) && entry.beat.getMeasure(c, TBeat::qrsPolarity) == 1.0)
        ++count;
    if (count > best) {
      best = count;
      referenceLead = c;
    }
  }

  std::vector<Entry*> taking;
  for (Entry& entry : beats)
    if (takesPart(entry.beat)) taking.push_back(&entry);
  averagedCount = static_cast<int>(taking.size());
  if (taking.empty()) return;

  const double weight = 1.0 / averagedCount;
  for (Entry* entry : taking) {
    const std::vector<Vector>& segments = segmentsOf(*entry);
    for (int c = 0; c < channels; ++c) averages[c] = vectorAdd(averages[c], vectorScale(weight, segments[c]));
  }
}
