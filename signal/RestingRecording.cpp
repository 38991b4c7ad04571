/*
 * Copies a range of the signal's samples into one series per lead and derives conditioned copies
 * from it. Positions stay in the signal's own sample numbers, first_ being subtracted on access,
 * so a point found on one copy names the same instant on another. takeOutMainsHum changes the
 * recording in place, whereas levelled and smoothed return new ones, so a copy made before it
 * still holds the hum.
 */
#include "RestingRecording.h"

#include <algorithm>

#include "ECGFilterStages.h"
#include "MainsHum.h"
#include "TRestingDelineator.h"
#include "TSignal.h"
#include "Vector.h"

void appendCentred(std::vector<double>& out, const std::vector<double>& part) {
  double mean = 0.0;
  for (double v : part) mean += v / static_cast<double>(part.size());
  for (double v : part) out.push_back(v - mean);
}

// Near the ends the clamp repeats the end sample: width 3 at j = 0 averages in[0], in[0] and
// in[1].
std::vector<double> movingAverage(const std::vector<double>& in, int width) {
  const int n = static_cast<int>(in.size()), half = width / 2;
  std::vector<double> out(in.size());
  for (int j = 0; j < n; ++j) {
    double sum = 0.0;
    for (int k = -half; k <= half; ++k) sum += in[std::clamp(j + k, 0, n - 1)];
    out[j] = sum / (2 * half + 1);
  }
  return out;
}

// first_ is initialised before samples_, whose length uses it, so their order in the class
// matters. The range asked for must overlap the signal, or that length would not be positive.
RestingRecording::RestingRecording(TSignal& signal, int leads, int first, int last)
    : first_(std::max(0, first)),
      samples_(leads, std::vector<double>(std::min(signal.getSampleCount() - 1, last) - first_ + 1)) {
  for (int lead = 0; lead < leads; ++lead)
    signal.getSamples(lead, first_, static_cast<int>(samples_[lead].size()), samples_[lead].data());
}

RestingRecording RestingRecording::levelled(int first, int last) const {
  const Vector kernel(static_cast<int>(ecgkernels::baseline().size()), ecgkernels::baseline().data());
  const int half = kernel.getSize() / 2, taps = kernel.getSize();
  RestingRecording out;
  out.first_ = first;
  for (const auto& lead : samples_) {
    Vector around(last - first + taps);  // samples first - half + 1 .. last + half
    for (int i = 0; i < around.getSize(); ++i)
      around[i] = lead[std::clamp(first - half + 1 + i - first_, 0, static_cast<int>(lead.size()) - 1)];
    const Vector filtered = vectorConvolve(around, kernel);
    // Each kept value draws on taps inputs, hence the wider input; skipping the first taps - 1
    // outputs leaves last - first + 1 values, one for each sample asked for.
    out.samples_.emplace_back(filtered.getData() + taps - 1, filtered.getData() + taps + last - first);
  }
  return out;
}

void RestingRecording::takeOutMainsHum(double mains, const std::vector<int>& qrs, int before, int after) {
  std::vector<bool> outsideQrs(samples_.front().size(), true);
  for (int q : qrs)
    for (int k = std::max(q - before - first_, 0);
         k <= std::min<int>(q + after - first_, outsideQrs.size() - 1); ++k)
      outsideQrs[k] = false;
  ::takeOutMainsHum(samples_, TRestingDelineator::rate, mains, outsideQrs, sampleStep);
}

RestingRecording RestingRecording::smoothed(int width) const {
  RestingRecording out = *this;
  for (auto& lead : out.samples_) lead = movingAverage(lead, width);
  return out;
}

std::vector<double> RestingRecording::span(int centre, const std::vector<Stretch>& stretches,
                                           Append append) const {
  std::vector<double> out;
  for (const Stretch& s : stretches) {
    std::vector<double> part;
    // at() checks no bounds, so centre plus each stretch must lie inside the recording.
    for (int k = s.from; k <= s.to; ++k) part.push_back(at(s.lead, centre + k));
    append(out, part);
  }
  return out;
}
