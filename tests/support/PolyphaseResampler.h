#pragma once
// Rational-rate resampler for multichannel frames, streamed: up-sampling by `up`,
// a Kaiser-windowed sinc low-pass (beta 5, 10 x max(up, down) taps per side, cut-off
// at the lower Nyquist rate), down-sampling by `down`, and the output aligned so
// that output k sits at input time k x down / up. The record is taken as zero
// outside its samples, and ceil(inputs x up / down) frames come out in all.
#include <deque>
#include <vector>

class PolyphaseResampler {
 public:
  PolyphaseResampler(int inRate, int outRate, int channels);

  // Takes one input frame and appends every output frame it completes to `out`.
  void push(const double* frame, std::vector<double>& out);
  // Ends the input and appends the output frames still due.
  void finish(std::vector<double>& out);

 private:
  long lastInputOf(long output) const;
  void emit(long available, std::vector<double>& out);

  int up_ = 1;
  int down_ = 1;
  int channels_ = 1;
  std::vector<double> taps_;  // leading zeros, then the low-pass
  long preRemove_ = 0;        // output frames dropped at the start
  std::deque<double> history_;
  long historyStart_ = 0;  // input index of the first frame in history_
  long inputs_ = 0;
  long outputs_ = 0;
};
