/*
 * Maps recording time, samples and amplitudes to pixels, and back for clicks and caliper drags.
 * The setters keep the span equal to view time times width unit; the mappings are computed on
 * demand from that span, the picture size, the start time and the attached signal. An amplitude
 * passes through pxPerMv and gain into sampleRow or valueRow, measured from the strip centre that
 * stripCentre gives. Those two and gapMarkHalf dereference the signal, so one must be attached
 * first; the counting and scroll functions accept a null one.
 */
#include "TLinearEcgGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ClockTime.h"
#include "TSignal.h"

void TLinearEcgGeometry::setViewTime(double seconds) {
  viewTime = EcgPaper::clampViewTime(seconds);
  viewDuration = viewTime * widthUnit;
}

void TLinearEcgGeometry::setWidthUnit(double unit) {
  widthUnit = unit;
  // Going through setViewTime recomputes the span: a view time of 10 s with unit 0.5 shows 5 s.
  setViewTime(viewTime);
}

void TLinearEcgGeometry::setControlSize(int width, int height) {
  W = std::max(width, minimumControlSize);
  // The minimum applies before the bar's rows are taken off, so H is at least 20.
  H = std::max(height, minimumControlSize) - scrollBarHeight;
}

int TLinearEcgGeometry::visibleChannelCount() const {
  if (!signal) return 0;
  int count = 0;
  for (int c = 0; c < std::min(signal->getChannelCount(), maxChannels); ++c) count += visible[c];
  return count;
}

std::vector<int> TLinearEcgGeometry::visibleChannels() const {
  std::vector<int> channels;
  if (!signal) return channels;
  for (int c = 0; c < std::min(signal->getChannelCount(), maxChannels); ++c)
    if (visible[c]) channels.push_back(c);
  return channels;
}

int TLinearEcgGeometry::pxPerMv() const {
  // The width unit cancels out against the span: W = 1000 at a view time of 10 s gives 40 at any
  // paper speed.
  return static_cast<int>(0.4 * W * widthUnit / viewDuration);
}

int TLinearEcgGeometry::gain() const {
  if (!signal) return 0;
  return static_cast<int>((signal->getMaximum() - signal->getMinimum()) * 256 / heightUnit);
}

int TLinearEcgGeometry::firstSample() const {
  return signal ? signal->timeToSample(startTime) : 0;
}

int TLinearEcgGeometry::spanSamples() const {
  return signal ? signal->timeToSample(viewDuration) : 0;
}

int TLinearEcgGeometry::stripHeight() const {
  const int count = visibleChannelCount();
  // With no lead shown the full height is returned, which avoids dividing by zero.
  return count ? H / count : H;
}

int TLinearEcgGeometry::stripCentre(int k) const {
  const int strip = stripHeight();
  return static_cast<int>(pxPerMv() * 0.1 * verticalOffset + strip / 2) + k * strip;
}

namespace {

// Resolution steps to pixels: a shift by the signal's resolution, kept within what a 64-bit
// value can be shifted by (a stored resolution may hold anything).
int64_t dropResolution(int64_t value, const TSignal& signal) {
  return value >> std::clamp(signal.getResolution(), 0, 62);
}

}  // namespace

int TLinearEcgGeometry::sampleRow(int centre, int deviation) const {
  // Widened to 64 bits before multiplying; the shift by 8 removes gain's factor 256. With gain
  // 2560, pxPerMv 40 and resolution 12, a deviation of 205 becomes 2050, then 82000, then 20 rows
  // above the centre.
  const int64_t scaled = (static_cast<int64_t>(deviation) * gain()) >> 8;
  return centre - static_cast<int>(dropResolution(pxPerMv() * scaled, *signal));
}

int TLinearEcgGeometry::valueRow(int centre, double value, double reference) const {
  const auto scaled = static_cast<int64_t>(pxPerMv() * (value - reference) * gain() / 256);
  return centre - static_cast<int>(dropResolution(scaled, *signal));
}

int TLinearEcgGeometry::gapMarkHalf() const {
  return static_cast<int>(dropResolution(static_cast<int64_t>(pxPerMv()) * 128, *signal));
}

int TLinearEcgGeometry::nameRow(int k) const {
  return static_cast<int>(pxPerMv() * 0.1 * verticalOffset) + k * stripHeight() + 10;
}

std::pair<int, int> TLinearEcgGeometry::beatColumns(double time, double duration) const {
  const double end = startTime + viewDuration;
  // The interval is half open: a beat ending exactly at the left edge, or starting at the right
  // one, is outside.
  if (time + duration <= startTime || end <= time) return {0, 0};
  const double a = std::max(time, startTime);
  const double b = std::min(time + duration, end);
  return {static_cast<int>((a - startTime) * pps()), static_cast<int>((b - startTime) * pps())};
}

int TLinearEcgGeometry::column(double time) const {
  return static_cast<int>((time - startTime) * pps());
}

double TLinearEcgGeometry::timeAt(int x, int controlWidth) const {
  return x * viewDuration / controlWidth + startTime;
}

TLinearEcgGeometry::ScrollRange TLinearEcgGeometry::scrollRange() const {
  ScrollRange range;
  range.smallChange = viewDuration > 1.0 ? static_cast<int>(viewDuration) : 1;
  range.largeChange = static_cast<int>(10 * viewDuration);
  const double duration = signal ? signal->getDuration() : 0.0;
  // The added 1 lets the bar run a second past the last full view: 60 s of recording in a 10 s
  // span gives 510, not 500.
  if (signal && duration > viewDuration) range.maximum = static_cast<int>((duration - viewDuration + 1) * 10);
  return range;
}

int TLinearEcgGeometry::scrollPosition(double time) {
  return static_cast<int>(10 * time);
}

int TLinearEcgGeometry::labelStep(double secondsPerLabel) {
  for (int step : {1, 5, 10, 30})
    if (secondsPerLabel <= step) return step;
  return 60;
}

std::vector<TLinearEcgGeometry::TimeLabel> TLinearEcgGeometry::timeLabels(int textWidth,
                                                                          double signalStart) const {
  std::vector<TimeLabel> labels;
  if (viewDuration <= 0.0 || W <= 0) return labels;
  const int step = labelStep((textWidth + 10) * viewDuration / W);
  const double t0 = secondsFromDays(signalStart, std::floor(signalStart)) + startTime;
  // The loop below starts at h rounded up to a multiple of the step: h = 12 with step 5 gives 15.
  const auto h = static_cast<long long>(std::floor(t0));
  const auto last = static_cast<long long>(std::floor(t0 + viewDuration));
  // Times before the recording's start (a view left of it) get no label.
  for (long long t = std::max(0LL, ((h + step - 1) / step) * step); t <= last; t += step)
    labels.push_back({static_cast<int>(W * (t - t0) / viewDuration) - textWidth / 2, static_cast<int>(t)});
  return labels;
}

std::string TLinearEcgGeometry::clockText(int seconds) {
  return formatClockTime(daysFromSeconds(seconds));
}

double TLinearEcgGeometry::caliperMilliseconds(int dx) const {
  return std::abs(dx) / (0.001 * pps());
}

double TLinearEcgGeometry::caliperMillivolts(int dy) const {
  return std::abs(dy) / millivoltRows();
}

long TLinearEcgGeometry::prematurityColor(double rr, double meanRr) {
  // Late beats clamp to 0 and look on time. A beat 0.25 s early gives g = 63, hence green 64 and
  // red 126.
  const double delta = std::clamp(rr - meanRr, -0.5, 0.0);
  const int g = static_cast<int>(127 * (-2 * delta));
  return (127L - g) * 256 + 2L * g;
}
