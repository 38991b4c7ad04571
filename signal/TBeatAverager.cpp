/*
 * Turns the dominant beats of a moving window into one noise-resistant average per lead. Each
 * addBeat appends an entry, drops the old ones and calls recompute, which reads entries whose
 * samples have arrived, picks the beats that take part, and brings two sets of sorted columns up
 * to date by inserting and erasing only what differs. The averages are rebuilt only when a
 * participant or its shift has changed. Values are erased by presenting them again, so an entry's
 * segments and compared values must stay as inserted until leave has run.
 */
#include "TBeatAverager.h"

#include <algorithm>

#include "Median.h"
#include "TSignal.h"

namespace {

constexpr double segmentStart = 0.3;  // s before R
constexpr double segmentLength = 0.8;
constexpr double referenceFrom = -0.1;  // s from R: each beat's level is its mean over the PQ-ST
constexpr double referenceTo = 0.2;
constexpr double comparedStart = -0.1;  // s from R: the part of a beat held against the median beat
constexpr double comparedEnd = 0.35;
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
      comparedFrom(fiducialOffset + static_cast<int>(comparedStart * signal->getSampleRate())),
      comparedTo(fiducialOffset + static_cast<int>(comparedEnd * signal->getSampleRate())),
      dominant(signal->getSampleRate()) {
  // The margin is at least that of the dominant beat, so read can cut the QRS out of the same
  // buffer as the segment.
  margin = std::max(dominant.margin(), static_cast<int>(0.1 * signal->getSampleRate()));
  const int channels = signal->getChannelCount();
  // Rounded up, to match the step of 2 in join: from 100 to 325 the samples 100, 102, ... 324 make
  // 113 columns.
  dominantColumns = SortedColumns(channels * ((comparedTo - comparedFrom + 1) / 2));
  averagedColumns = SortedColumns(channels * length);
  reset();
}

void TBeatAverager::reset() {
  beats.clear();
  dominant.reset();
  dominantColumns.clear();
  averagedColumns.clear();
  changed = false;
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
    // The newest beat stays whatever the window. An old beat leaves the columns before it is
    // popped, because its values are needed to erase them.
    while (beats.size() > 1 && t - beats.front().time >= window) {
      leave(beats.front());
      beats.pop_front();
    }
  }
  // Runs for a refused beat too, since samples awaited by earlier entries may have arrived by now.
  recompute();
  return isReadable();
}

std::vector<std::span<const double>> TBeatAverager::getAveragedSegments(int channel) const {
  std::vector<std::span<const double>> segments;
  if (!isReadable()) return segments;
  // The spans point into the entries' own storage, so they must not be used after the next addBeat
  // or reset.
  for (const Entry& entry : beats)
    if (entry.averaged) segments.emplace_back(entry.segments.data() + channel * length, length);
  return segments;
}

// Reads the beat once its samples have arrived and groups it.
void TBeatAverager::read(Entry& entry) {
  const int f = signal->timeToSample(entry.time);
  const int first = f - fiducialOffset - margin;
  const int count = length + 2 * margin;
  // The entry stays unread and is tried again at the next recompute.
  if (first + count > signal->getSampleCount()) return;
  const int channels = signal->getChannelCount();
  entry.samples.assign(channels, std::vector<double>(count));
  for (int c = 0; c < channels; ++c) signal->getSamples(c, first, count, entry.samples[c].data());

  const int m = dominant.margin();
  DominantBeat::Qrs qrs(channels);
  for (int c = 0; c < channels; ++c)
    qrs[c].assign(entry.samples[c].begin() + (f - m - first), entry.samples[c].begin() + (f + m + 1 - first));
  entry.match = dominant.classify(qrs, entry.rrBefore);
  entry.read = true;
}

const std::vector<double>& TBeatAverager::segmentsOf(Entry& entry, int shift) const {
  // The segments are rebuilt from the kept samples only when the shift differs, which can happen
  // as the dominant template moves its R.
  if (!entry.segments.empty() && entry.shift == shift) return entry.segments;
  const int rate = signal->getSampleRate();
  // With the shift within -margin..margin, start lies in 0..2 * margin and the segment stays
  // inside the samples read.
  const int start = margin + shift;
  const int from = fiducialOffset + static_cast<int>(referenceFrom * rate);
  const int to = fiducialOffset + static_cast<int>(referenceTo * rate);
  entry.segments.resize(entry.samples.size() * length);
  for (std::size_t c = 0; c < entry.samples.size(); ++c) {
    const double* x = entry.samples[c].data() + start;
    double level = 0.0;
    for (int i = from; i < to; ++i) level += x[i];
    level /= to - from;
    for (int i = 0; i < length; ++i) entry.segments[c * length + i] = x[i] - level;
  }
  entry.shift = shift;
  return entry.segments;
}

void TBeatAverager::join(Entry& entry, int shift) {
  const std::vector<double>& segments = segmentsOf(entry, shift);
  entry.compared.clear();
  for (std::size_t c = 0; c < entry.samples.size(); ++c)
    for (int i = comparedFrom; i < comparedTo; i += 2) entry.compared.push_back(segments[c * length + i]);
  dominantColumns.insert(entry.compared);
  entry.dominant = changed = true;
}

// Takes the beat's values out of the columns it is in.
void TBeatAverager::leave(Entry& entry) {
  if (entry.averaged) averagedColumns.erase(entry.segments);
  if (entry.dominant) dominantColumns.erase(entry.compared);
  changed = changed || entry.dominant;
  entry.averaged = entry.dominant = false;
}

void TBeatAverager::recompute() {
  for (Entry& entry : beats)
    if (!entry.read) read(entry);

  std::vector<Taking> taking;
  std::vector<double> intervals;
  for (Entry& entry : beats)
    if (const auto shift = entry.read ? dominant.dominantShift(entry.match) : std::nullopt) {
      taking.push_back({&entry, std::clamp(*shift, -margin, margin)});
      if (entry.rrBefore > 0.0) intervals.push_back(entry.rrBefore);
    }
  // A median interval of 0.80 s sets the limit at 0.64 s, so a beat 0.60 s after the one before is
  // dropped. Beats with rrBefore 0 have no known interval and are kept.
  if (!intervals.empty()) {
    const double least = leastRR * median(intervals);
    std::erase_if(taking,
                  [least](const Taking& t) { return t.entry->rrBefore > 0.0 && t.entry->rrBefore < least; });
  }
  dominantCount = static_cast<int>(taking.size());

  // The columns follow the beats that take part, each at its shift.
  for (Entry& entry : beats)
    if (entry.dominant && std::none_of(taking.begin(), taking.end(), [&entry](const Taking& t) {
          return t.entry == &entry && t.shift == entry.shift;
        }))
      leave(entry);
  // Joining comes after leaving: for a beat whose shift changed, segmentsOf overwrites the values
  // that leave needs to erase.
  for (const Taking& t : taking)
    if (!t.entry->dominant) join(*t.entry, t.shift);
  dominantColumns.settle();
  // The same beats at the same shifts would give the same averages, so the last ones stand.
  if (!changed) return;
  changed = false;
  averages.fill(Vector(length));
  averagedCount = 0;
  if (!isReadable()) {
    averagedColumns.settle();
    return;
  }

  // Each beat's squared difference from the median beat over its PQ-ST-T, every other sample.
  std::vector<double> middle(static_cast<std::size_t>(dominantColumns.columnCount()));
  for (int k = 0; k < dominantColumns.columnCount(); ++k) middle[k] = dominantColumns.median(k);
  std::vector<double> differences;
  for (const Taking& t : taking) {
    double difference = 0.0;
    const std::vector<double>& values = t.entry->compared;
    for (std::size_t k = 0; k < values.size(); ++k)
      difference += (values[k] - middle[k]) * (values[k] - middle[k]);
    differences.push_back(difference);
  }
  // The beats far from the median beat (a baseline step, a burst) leave; each sample is the
  // mean of the middle half of the others' values.
  const double most = mostDifference * median(differences);
  // If the median difference is 50 the limit is 200: a beat at 200 stays and one at 260 is left
  // out. Only beats whose state changes touch the columns.
  for (std::size_t b = 0; b < taking.size(); ++b) {
    Entry& entry = *taking[b].entry;
    if (const bool averaged = differences[b] <= most; averaged != entry.averaged) {
      if (averaged)
        averagedColumns.insert(entry.segments);
      else
        averagedColumns.erase(entry.segments);
      entry.averaged = averaged;
    }
  }
  averagedColumns.settle();
  averagedCount = averagedColumns.size();

  // With 8 averaged beats trim is 2, and the middle 4 values of each sample are averaged.
  const int trim = averagedCount / 4;
  for (int c = 0; c < signal->getChannelCount(); ++c) {
    Vector& average = averages[c];
    for (int i = 0; i < length; ++i) average[i] = averagedColumns.trimmedMean(c * length + i, trim);
    // The segments had their PQ-ST level at zero; the finished average has zero mean over its
    // whole length instead, so the two differ by a constant in each lead.
    double mean = 0.0;
    for (int i = 0; i < length; ++i) mean += average[i];
    mean /= length;
    for (int i = 0; i < length; ++i) average[i] -= mean;
  }
}
