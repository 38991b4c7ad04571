/*
 * Resamples by a rational factor with a filter that runs on as frames arrive. The constructor
 * reduces the rates to lowest terms and builds the padded taps. Each push stores a frame and lets
 * emit produce the outputs whose newest input is in; finish then raises that limit step by step,
 * and inputs beyond the end count as zero.
 */
#include "PolyphaseResampler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace {

// Linear-phase low-pass of `count` taps, cut-off `cutoff` (relative to the Nyquist
// rate), Kaiser window, scaled to a gain of 1 at 0 Hz.
std::vector<double> kaiserLowpass(int count, double cutoff, double beta) {
  std::vector<double> h(count);
  double alpha = 0.5 * (count - 1);
  double sum = 0.0;
  for (int n = 0; n < count; ++n) {
    double x = cutoff * (n - alpha);
    double y = std::numbers::pi * (x == 0.0 ? 1.0e-20 : x);
    double ratio = (n - alpha) / alpha;
    double window =
        std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - ratio * ratio)) / std::cyl_bessel_i(0.0, beta);
    h[n] = cutoff * (std::sin(y) / y) * window;
    sum += h[n];
  }
  for (double& tap : h) tap /= sum;
  return h;
}

}  // namespace

PolyphaseResampler::PolyphaseResampler(int inRate, int outRate, int channels) : channels_(channels) {
  int divisor = std::gcd(inRate, outRate);
  up_ = outRate / divisor;
  down_ = inRate / divisor;
  int maxRate = std::max(up_, down_);
  int halfLength = 10 * maxRate;
  auto lowpass = kaiserLowpass(2 * halfLength + 1, 1.0 / maxRate, 5.0);
  // Pads so that the centre tap lands on a multiple of down_. For 360 to 250 Hz, up_ is 25, down_
  // is 36 and halfLength 360, so prePad is 36 and preRemove_ 11: output 0 reads tap 396, the
  // centre, for input 0.
  int prePad = down_ - halfLength % down_;
  preRemove_ = (halfLength + prePad) / down_;
  taps_.assign(prePad, 0.0);
  // An output meets only one tap in up_, so the factor restores the level.
  for (double tap : lowpass) taps_.push_back(tap * up_);
}

long PolyphaseResampler::lastInputOf(long output) const {
  return (output + preRemove_) * down_ / up_;
}

void PolyphaseResampler::push(const double* frame, std::vector<double>& out) {
  history_.insert(history_.end(), frame, frame + channels_);
  ++inputs_;
  emit(inputs_, out);
}

void PolyphaseResampler::finish(std::vector<double>& out) {
  long total = (inputs_ * up_ + down_ - 1) / down_;
  while (outputs_ < total) emit(lastInputOf(outputs_) + 1, out);
}

// Computes the outputs whose inputs are all in (the rest read as zeros once finished).
void PolyphaseResampler::emit(long available, std::vector<double>& out) {
  const long length = static_cast<long>(taps_.size());
  while (lastInputOf(outputs_) < available) {
    long n = (outputs_ + preRemove_) * down_;
    // Rounded up, the oldest input whose tap index is still below length.
    long first = std::max(0L, (n - length + up_) / up_);
    long last = std::min(n / up_, inputs_ - 1);
    for (int c = 0; c < channels_; ++c) {
      double sum = 0.0;
      for (long m = first; m <= last; ++m)
        sum += history_[(m - historyStart_) * channels_ + c] * taps_[n - m * up_];
      out.push_back(sum);
    }
    ++outputs_;
    // Frames older than the next output's first input are dropped, and historyStart_ moves along
    // so that indexing stays right.
    long next = std::max(0L, ((outputs_ + preRemove_) * down_ - length + up_) / up_);
    while (historyStart_ < next && !history_.empty()) {
      history_.erase(history_.begin(), history_.begin() + channels_);
      ++historyStart_;
    }
  }
}
