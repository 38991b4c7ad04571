/*
 * Copies the chosen leads and the beats of a time span into the view, then derives the trace
 * scale, clock and heart rate from that copy without going back to the signal. setSignal reads
 * stripStart and stripLength, so both must be set before it. It sorts the beats into valid marks,
 * rejected detections and earlier beats, and heartRateText feeds all of these to a
 * HeartRateWindow.
 */
#include "StripViewBase.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ClockTime.h"
#include "HeartRateWindow.h"
#include "NumberSteps.h"
#include "SteepNoise.h"
#include "TBeatList.h"
#include "TSignal.h"
#include "Translation.h"
#include "ViewPainting.h"

namespace {

// Seconds of beats before a strip whose RRs tell which of its beats the rate counts.
constexpr double leadInSeconds = 15.0;

}  // namespace

StripViewBase::StripViewBase() : heartRateUnit(i18n::_(i18n::N_("lpm"))) {}

void StripViewBase::setSignal(TSignal* signal, TBeatList* beats, const std::vector<bool>& leads) {
  samples.clear();
  marks.clear();
  beatsBefore.clear();
  rejected.clear();
  steepNoise.clear();
  leadNames.clear();
  if (!signal) return;
  const int m = std::max(0, signal->timeToSample(stripLength));
  const int first = signal->timeToSample(stripStart);
  std::vector<double> buffer(m);
  for (int c = 0; c < signal->getChannelCount() && c < static_cast<int>(leads.size()); ++c) {
    if (!leads[c]) continue;
    signal->getSamples(c, first, m, buffer.data());
    std::vector<short>& lead = samples.emplace_back(m);
    for (int i = 0; i < m; ++i) lead[i] = TSignal::toSample16(buffer[i]);
    leadNames.push_back(signal->getChannel(c)->getName().substr(0, 31));
  }
  samplingRate = signal->getSampleRate();
  resolution = signal->getResolution();
  rangeMinimum = signal->getMinimum();
  rangeMaximum = signal->getMaximum();
  if (!beats) return;
  TBeat beat;
  bool found = beats->findBeatAt(stripStart, beat) || beats->findFirstBeatAfter(stripStart, beat);
  // The loop ends by beat.time, but the marks store the fiducial time, which need not lie inside
  // the strip; heartRateText allows for that.
  while (found && stripStart + stripLength > beat.time) {
    const double t = beat.getMeasure(0, TBeat::fiducialTime);
    if (beat.valid)
      marks.push_back({t, beat.getGlobalValue(TBeat::rrInterval)});
    else
      rejected.push_back(t);
    found = beats->getNext(beat.id, beat);
  }
  const double firstMark = marks.empty() ? stripStart : marks.front().time;
  found = beats->findBeatAt(stripStart - leadInSeconds, beat) ||
          beats->findFirstBeatAfter(stripStart - leadInSeconds, beat);
  for (; found; found = beats->getNext(beat.id, beat)) {
    const double t = beat.getMeasure(0, TBeat::fiducialTime);
    // Stopping at the first mark keeps a beat from being counted both here and in marks. A strip
    // starting at 100 s looks back to 85 s.
    if (t >= firstMark) break;
    if (beat.valid) beatsBefore.push_back(t);
  }
  // As the live test found it: the beats before learn each lead's QRS.
  SteepNoise noise;
  for (double t : beatsBefore) noise.addBeat(*signal, t, false);
  for (StripMark& mark : marks) {
    SteepNoise::Between between = noise.addBeat(*signal, mark.time, mark.rr <= 0);
    steepNoise.insert(steepNoise.end(), between.places.begin(), between.places.end());
    mark.quietBefore = between.quiet;
  }
}

// The shift by 8 takes out the 256 that traceScale puts into rangeFactor, and 64-bit products keep
// large samples from overflowing. With 236 pixels per millivolt, factor 2560, resolution 12 and a
// difference of 100: 1000 after the first shift, then 236000 / 4096, about 57 pixels.
int StripViewBase::TraceScale::displacement(int sample, int mean) const {
  const std::int64_t scaled = views::shiftDown(static_cast<std::int64_t>(rangeFactor) * (sample - mean), 8);
  return static_cast<int>(views::shiftDown(pixelsPerMillivolt * scaled, resolution));
}

StripViewBase::TraceScale StripViewBase::traceScale(double bigSquare) const {
  TraceScale scale;
  scale.pixelsPerMillivolt = static_cast<int>(2 * bigSquare);
  // An amplitude scale of 0 gives factor 0, a flat trace, instead of a division by zero.
  scale.rangeFactor =
      amplitudeScale != 0.0 ? static_cast<int>((rangeMaximum - rangeMinimum) * 256 / amplitudeScale) : 0;
  scale.resolution = resolution;
  return scale;
}

int StripViewBase::meanOf(const std::vector<short>& lead, int first, int count) {
  if (count <= 0) return 0;
  std::int64_t sum = 0;
  for (int i = first; i < first + count; ++i) sum += lead[i];
  return static_cast<int>(sum / count);
}

// The fraction of dateTime is the time of day: 0.25 is 21600 s, and a start of 90 s makes 21690.
// The sum is not wrapped at midnight.
double StripViewBase::startClock() const {
  return secondsFromDays(dateTime - std::trunc(dateTime)) + stripStart;
}

// Sets neither pen nor weight, so the caller must have set grey and bold before.
void StripViewBase::drawDate(QPainter& canvas, int x, int y) const {
  if (dateTime > 0) views::textOut(canvas, x, y, views::shortDate(daysFromSeconds(stripStart, dateTime)));
}

std::string StripViewBase::heartRateText() const {
  if (marks.empty()) return {};
  HeartRateWindow window(std::numeric_limits<double>::infinity());
  for (double t : beatsBefore) window.addBeat(t);
  // Without earlier beats the first mark's own RR supplies one: a mark at 12.0 s with RR 0.8 adds
  // a beat at 11.2 s.
  if (beatsBefore.empty() && marks.front().rr > 0) window.addBeat(marks.front().time - marks.front().rr);
  // A mark without an RR follows noise: no RR reaches across it, and a strip mostly of noise
  // (its seconds before, between and after the beats, or more places where a beat may hide,
  // rejected detections and steep noise, than beats) has no rate.
  for (const StripMark& mark : marks) window.addBeat(mark.time, mark.rr <= 0, mark.quietBefore);
  for (double t : rejected) window.addRejected(t);
  for (double t : steepNoise) window.addSteepNoise(t);
  // The span is widened to take in the first and last marks even when they lie on or outside the
  // strip's ends; nextafter puts the start just below the first mark.
  const double from = std::min(stripStart, std::nextafter(marks.front().time, -INFINITY));
  const double rate = window.rateAt(std::max(stripStart + stripLength, marks.back().time), from);
  if (!(rate > 0.0)) return {};
  return formatFloat("0", rate) + " " + heartRateUnit;
}

void StripViewBase::drawHeartRate(QPainter& canvas, int x, int y, const std::string& text) {
  if (text.empty()) return;
  views::setBold(canvas, true);
  canvas.setPen(Qt::black);
  views::textOut(canvas, x, y, text);
}
