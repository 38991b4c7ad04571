#include "TBeatAverager.h"

#include <algorithm>

#include "Median.h"
#include "TSignal.h"

namespace {

constexpr double segmentStart = 0.3;  // s before R
constexpr double segmentLength = 0.8;
constexpr double referenceFrom = -0.1;  // s from R: each beat's level is its mean over the PQ-ST
constexpr double referenceTo = 0.2;
constexpr double comparedFrom = -0.1;  // s from R: the part of a beat held against the median beat
constexpr double comparedTo = 0.35;
constexpr double leastRR = 0.8;  // of the median interval before the window's dominant beats
constexpr double mostDifference =
    4.0;  // squared difference from the median beat, to its median over the beats

}  // namespace

TBeatAverager::TBeatAverager(TSignal* signal, TBeatList* beats, double window)
    : window(window),
      signal(signal),
      beatList(beats),
      length(static_cast<int>(segmentLength * signal->getSampleRate())),
      fiducialOffset(static_cast<int>(segmentStart * signal->getSampleRate())),
      dominant(signal->getSampleRate()) {
  margin = std::max(dominant.margin(), static_cast<int>(0.1 * signal->getSampleRate()));
  reset();
}

void TBeatAverager::reset() {
  beats.clear();
  dominant.reset();
  lastTime = -1.0;
  dominantCount = 0;
  averagedCount = 0;
  averages.fill(Vector(length));
}

bool TBeatAverager::addBeat(const TBeat& beat) {
  if (beat.valid && beat.classId != -1 && beat.hasMeasure(0, TBeat::fiducialTime)) {
    const double t = beat.getMeasure(0, TBeat::fiducialTime);
    Entry& entry = beats.emplace_back();
    entry.time = t;
    entry.rrBefore = lastTime >= 0.0 && t > lastTime ? t - lastTime : 0.0;
    lastTime = t;
    while (beats.size() > 1 && t - beats.front().time >= window) beats.pop_front();
  }
  recompute();
  return isReadable();
}

// Reads the beat once its samples have arrived and groups it.
void TBeatAverager::read(Entry& entry) {
  const int f = signal->timeToSample(entry.time);
  const int first = f - fiducialOffset - margin;
  const int count = length + 2 * margin;
  if (first + count > signal->getSampleCount()) return;
  const int channels = signal->getChannelCount();
  entry.samples.assign(channels, std::vector<double>(count));
  for (int c = 0; c < channels; ++c) signal->getSamples(c, first, count, entry.samples[c].data());

  const int m = dominant.margin();
  DominantBeat::Qrs qrs(channels);
  for (int c = 0; c < channels; ++c)
    qrs[c].assign(entry.samples[c].begin() + (f - m - first), entry.samples[c].begin() + (f + m + 1 - first));
  entry.match = dominant.classify(qrs, entry.time, entry.rrBefore);
  entry.read = true;
}

const std::vector<Vector>& TBeatAverager::segmentsOf(Entry& entry, int shift) const {
  shift = std::clamp(shift, -margin, margin);
  if (!entry.segments.empty() && entry.shift == shift) return entry.segments;
  const int rate = signal->getSampleRate();
  const int start = margin + shift;
  const int from = fiducialOffset + static_cast<int>(referenceFrom * rate);
  const int to = fiducialOffset + static_cast<int>(referenceTo * rate);
  entry.segments.assign(entry.samples.size(), Vector(length));
  for (std::size_t c = 0; c < entry.samples.size(); ++c) {
    const double* x = entry.samples[c].data() + start;
    double level = 0.0;
    for (int i = from; i < to; ++i) level += x[i];
    level /= to - from;
    for (int i = 0; i < length; ++i) entry.segments[c][i] = x[i] - level;
  }
  entry.shift = shift;
  return entry.segments;
}

void TBeatAverager::recompute() {
  for (Entry& entry : beats)
    if (!entry.read) read(entry);
  averages.fill(Vector(length));

  std::vector<Taking> taking;
  std::vector<double> intervals;
  for (Entry& entry : beats)
    if (const auto shift = entry.read ? dominant.dominantShift(entry.match) : std::nullopt) {
      taking.push_back({&entry, *shift});
      if (entry.rrBefore > 0.0) intervals.push_back(entry.rrBefore);
    }
  if (!intervals.empty()) {
    const double least = leastRR * median(intervals);
    std::erase_if(taking,
                  [least](const Taking& t) { return t.entry->rrBefore > 0.0 && t.entry->rrBefore < least; });
  }
  dominantCount = static_cast<int>(taking.size());
  averagedCount = 0;
  if (!isReadable()) return;

  const int channels = signal->getChannelCount();
  const int rate = signal->getSampleRate();
  const std::size_t n = taking.size();
  std::vector<const std::vector<Vector>*> segments;
  for (const Taking& t : taking) segments.push_back(&segmentsOf(*t.entry, t.shift));
  // Each beat's squared difference from the median beat over its PQ-ST-T, every other sample.
  const int from = fiducialOffset + static_cast<int>(comparedFrom * rate);
  const int to = fiducialOffset + static_cast<int>(comparedTo * rate);
  std::vector<double> differences(n, 0.0), values(n);
  for (int c = 0; c < channels; ++c)
    for (int i = from; i < to; i += 2) {
      for (std::size_t b = 0; b < n; ++b) values[b] = (*segments[b])[c][i];
      const double middle = median(values);
      for (std::size_t b = 0; b < n; ++b)
        differences[b] += ((*segments[b])[c][i] - middle) * ((*segments[b])[c][i] - middle);
    }
  // The beats far from the median beat (a baseline step, a burst) leave; each sample is the
  // mean of the middle half of the others' values.
  const double most = mostDifference * median(differences);
  std::vector<const std::vector<Vector>*> kept;
  for (std::size_t b = 0; b < n; ++b)
    if (differences[b] <= most) kept.push_back(segments[b]);
  averagedCount = static_cast<int>(kept.size());

  const std::size_t trim = kept.size() / 4;
  for (int c = 0; c < channels; ++c) {
    Vector& average = averages[c];
    // The beats in the order of their values, sorted again from the last sample's order,
    // which the next sample's nearly keeps.
    std::vector<const Vector*> order;
    for (const std::vector<Vector>* beat : kept) order.push_back(&(*beat)[c]);
    for (int i = 0; i < length; ++i) {
      for (std::size_t k = 1; k < order.size(); ++k)
        for (std::size_t j = k; j > 0 && (*order[j])[i] < (*order[j - 1])[i]; --j)
          std::swap(order[j], order[j - 1]);
      double sum = 0.0;
      for (std::size_t k = trim; k < order.size() - trim; ++k) sum += (*order[k])[i];
      average[i] = sum / static_cast<double>(order.size() - 2 * trim);
    }
    double mean = 0.0;
    for (int i = 0; i < length; ++i) mean += average[i];
    mean /= length;
    for (int i = 0; i < length; ++i) average[i] -= mean;
  }
}
