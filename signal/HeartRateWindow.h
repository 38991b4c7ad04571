#pragma once
// Heart rate of the beats of the last seconds, as a cardiologist counts it on paper:
// 60 times the beats in (t - span, t] divided by the time from the beat before the first
// of them to the last, so that every beat's RR counts, premature and ectopic ones
// included. With no beat before the window (the very start) the first beat opens it.
#include <deque>

class HeartRateWindow {
 public:
  static constexpr double defaultSpan = 10.0;  // s

  explicit HeartRateWindow(double span = defaultSpan) : span(span) {}

  // Beat times in s, in increasing order.
  void addBeat(double time);
  // The rate at `time` over the beats after `from` as well (a stage's start); 0 when
  // fewer than two beats give it.
  double rateAt(double time, double from) const;
  double rateAt(double time) const { return rateAt(time, time - span); }
  void clear() { times.clear(); }

 private:
  double span;
  std::deque<double> times;
};
