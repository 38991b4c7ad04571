#pragma once
// A stage's ST level or slope in one lead: the mean of the readings taken at its beats, each
// read on the averaged beat of the moment. Where noise comes and goes within the stage, the
// readings from averages whose beats spread too widely to tell a depression of the size that
// makes a test positive (their level's standard error past `leastPrecise`) are left out, once
// the precise readings stand for a whole averaging window; otherwise every reading counts, as
// where the noise lasts the whole stage no reading is better than the others.
class StageSTMean {
 public:
  static constexpr double leastPrecise = 1.0;  // mm

  // `span`: the seconds the reading stands for (its beat's RR; 0 after a gap).
  void add(double value, bool precise, double span);
  // 0 before any reading; `window` in seconds.
  double value(double window) const;

 private:
  double all = 0.0;
  int allCount = 0;
  double precise = 0.0;
  int preciseCount = 0;
  double preciseSpan = 0.0;
};
