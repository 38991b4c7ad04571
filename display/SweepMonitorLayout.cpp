#include "SweepMonitorLayout.h"

#include <algorithm>
#include <cmath>

#include "TSignal.h"
#include "interpolateChannel.h"

namespace {

void merge(SweepMonitorLayout::Span& span, int top, int bottom) {
  span.top = std::min(span.top, top);
  span.bottom = std::max(span.bottom, bottom);
}

// Adds the pixels of the segment from (x0, y0) to (x1, y1), x0 <= x1: column c takes the
// rows the segment passes between c - 0.5 and c + 0.5, so that a polyline leaves one
// unbroken run of rows per column.
void addSegment(std::vector<SweepMonitorLayout::Span>& columns, int x0, int y0, int x1, int y1) {
  const int width = static_cast<int>(columns.size());
  if (x1 < 0 || x0 >= width) return;
  if (x1 == x0) {
    merge(columns[x0], std::min(y0, y1), std::max(y0, y1));
    return;
  }
  const double slope = static_cast<double>(y1 - y0) / (x1 - x0);
  for (int c = std::max(x0, 0); c <= std::min(x1, width - 1); ++c) {
    const double a = y0 + slope * (std::max(c - 0.5, static_cast<double>(x0)) - x0);
    const double b = y0 + slope * (std::min(c + 0.5, static_cast<double>(x1)) - x0);
    merge(columns[c], static_cast<int>(std::floor(std::min(a, b) + 0.5)),
          static_cast<int>(std::floor(std::max(a, b) + 0.5)));
  }
}

}  // namespace

void SweepMonitorLayout::setSettings(const SweepMonitorSettings& settings) {
  settings_ = settings;
  paper_ =
      EcgPaper(settings.width, settings.height, settings.viewTime, settings.widthUnit, settings.heightUnit);
  stale_ = true;
}

bool SweepMonitorLayout::showsSampleMarks() const {
  return mode_ == Mode::expanded && settings_.sampleMarks && pixelsPerSample_ >= 4.0;
}

int SweepMonitorLayout::nameRow(int k) const {
  return static_cast<int>(paper_.pixelsPerMillivolt() * 0.1 * settings_.verticalOffset) + k * stripHeight_ +
         10;
}

int SweepMonitorLayout::rowOf(int baseline, int value) const {
  const long long scaled = (scale256_ * value) >> 8;
  return baseline - static_cast<int>((paper_.pixelsPerMillivolt() * scaled) >> resolution_);
}

std::vector<SweepMonitorLayout::ColumnRange> SweepMonitorLayout::refresh(TSignal* signal) {
  if (!signal) {
    stale_ = true;
    return {};
  }
  const bool wasStale = stale_ || signal != signal_;
  stale_ = false;
  signal_ = signal;
  const Mode oldMode = mode_;
  const int oldSamplesPerView = samplesPerView_;
  const int oldSweepX = sweepX_;
  std::swap(strips_, previous_);
  strips_.clear();
  mode_ = Mode::none;
  const double viewDuration = paper_.viewDuration();
  if (viewDuration > 0.0) {
    samplesPerView_ = signal->timeToSample(viewDuration);
    newest_ = signal->getSampleCount() - 1;
    const int page = static_cast<int>(std::floor(signal->getDuration() / viewDuration));
    pageStart_ = signal->timeToSample(page * viewDuration);
    if (samplesPerView_ > 0) {
      const int width = paper_.width();
      sweepX_ = static_cast<int>(static_cast<long long>(newest_ - pageStart_) * width / samplesPerView_);
      pixelsPerSample_ = static_cast<double>(width) / samplesPerView_;
      mode_ = samplesPerView_ < width ? Mode::expanded : Mode::compressed;
      layStrips(*signal);
    }
  }
  const bool sameStrips = std::ranges::equal(strips_, previous_, [](const Strip& a, const Strip& b) {
    return a.channel == b.channel && a.baseline == b.baseline && a.markRows.size() == b.markRows.size();
  });
  if (wasStale || mode_ != oldMode || samplesPerView_ != oldSamplesPerView || !sameStrips)
    return {{0, paper_.width() - 1}};
  return compare(oldSweepX);
}

std::vector<SweepMonitorLayout::ColumnRange> SweepMonitorLayout::compare(int oldSweepX) const {
  const int width = paper_.width();
  std::vector<char> changed(width, 0);
  const auto touch = [&](int first, int last) {
    for (int x = std::max(first, 0); x <= std::min(last, width - 1); ++x) changed[x] = 1;
  };
  for (size_t k = 0; k < strips_.size(); ++k) {
    const Strip& now = strips_[k];
    const Strip& before = previous_[k];
    for (int x = 0; x < width; ++x)
      if (now.columns[x] != before.columns[x]) touch(x, x);
    for (size_t i = 0; i < now.markRows.size(); ++i)
      if (now.markRows[i] != before.markRows[i])
        touch(sampleX(static_cast<int>(i)) - 1, sampleX(static_cast<int>(i)) + 1);
  }
  if (sweepX_ != oldSweepX) {
    touch(oldSweepX, oldSweepX);
    touch(sweepX_, sweepX_);
  }
  // Runs closer than this are painted as one.
  constexpr int gap = 16;
  std::vector<ColumnRange> runs;
  for (int x = 0; x < width; ++x) {
    if (!changed[x]) continue;
    if (!runs.empty() && x - runs.back().last <= gap)
      runs.back().last = x;
    else
      runs.push_back({x, x});
  }
  return runs;
}

void SweepMonitorLayout::layStrips(TSignal& signal) {
  scale256_ =
      static_cast<long long>((signal.getMaximum() - signal.getMinimum()) * 256 / settings_.heightUnit);
  resolution_ = std::clamp(signal.getResolution(), 0, 62);
  std::vector<int> channels;
  for (int c = 0; c < std::min(signal.getChannelCount(), static_cast<int>(settings_.visible.size())); ++c)
    if (settings_.visible[c]) channels.push_back(c);
  if (channels.empty()) return;
  stripHeight_ = paper_.height() / static_cast<int>(channels.size());
  const int firstBaseline =
      static_cast<int>(paper_.pixelsPerMillivolt() * 0.1 * settings_.verticalOffset + stripHeight_ / 2);
  strips_.resize(channels.size());
  for (size_t k = 0; k < channels.size(); ++k) {
    Strip& strip = strips_[k];
    strip.channel = channels[k];
    strip.baseline = firstBaseline + static_cast<int>(k) * stripHeight_;
    strip.columns.assign(paper_.width(), Span{});
    if (mode_ == Mode::compressed)
      traceCompressed(signal, strip);
    else if (settings_.cubic)
      traceCubic(signal, strip);
    else
      traceExpanded(signal, strip);
    strip.markRows.clear();
    if (showsSampleMarks())
      for (int i = 0; i < samplesPerView_; ++i)
        strip.markRows.push_back(rowOf(strip.baseline, signal.getSample(strip.channel, pageStart_ + i)));
  }
}

void SweepMonitorLayout::traceExpanded(TSignal& signal, Strip& strip) const {
  const auto row = [&](int sample) { return rowOf(strip.baseline, signal.getSample(strip.channel, sample)); };
  // The current page up to the newest sample.
  const int written = newest_ - pageStart_;
  int x = 0;
  int y = row(pageStart_);
  for (int k = 0; k < written; ++k) {
    const int nextX = sampleX(k + 1);
    const int nextY = row(pageStart_ + k + 1);
    addSegment(strip.columns, x, y, nextX, nextY);
    x = nextX;
    y = nextY;
  }
  // The previous page from the sweep to the right edge.
  const int from = std::max(written, 0);
  const int previousStart = pageStart_ - samplesPerView_;
  x = sampleX(from);
  y = row(previousStart + from);
  for (int k = from; x < paper_.width(); ++k) {
    const int nextX = sampleX(k + 1);
    const int nextY = row(previousStart + k + 1);
    addSegment(strip.columns, x, y, nextX, nextY);
    x = nextX;
    y = nextY;
  }
}

void SweepMonitorLayout::traceCubic(TSignal& signal, Strip& strip) {
  const int width = paper_.width();
  values_.assign(width, 0.0);
  interpolateChannel(signal.getChannel(strip.channel), pageStart_, samplesPerView_, 0, width, values_.data());
  const auto row = [&](double value) {
    const auto scaled = static_cast<long long>(paper_.pixelsPerMillivolt() * (scale256_ * value / 256.0));
    return strip.baseline - static_cast<int>(scaled >> resolution_);
  };
  int y = row(values_[0]);
  for (int x = 1; x < width; ++x) {
    const int nextY = row(values_[x]);
    addSegment(strip.columns, x - 1, y, x, nextY);
    y = nextY;
  }
}

void SweepMonitorLayout::traceCompressed(TSignal& signal, Strip& strip) {
  const int width = paper_.width();
  minima_.assign(width, 0);
  maxima_.assign(width, 0);
  signal.getChannel(strip.channel)
      ->getMinMaxEnvelope(pageStart_, samplesPerView_, minima_.data(), maxima_.data(), 0, width, true);
  for (int x = 0; x < width; ++x) {
    const int a = rowOf(strip.baseline, minima_[x]);
    const int b = rowOf(strip.baseline, maxima_[x]);
    strip.columns[x] = {std::min(a, b), std::max(a, b)};
  }
}
