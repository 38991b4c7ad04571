#pragma once
// How clearly one lead shows its QRS complexes. The QRS is the steepest part of the ECG:
// its slope, a difference over 24 ms (most sensitive at 20-30 Hz, blind to mains hum and
// to the baseline), is held against the lead's usual QRS slope (the median of its last valid
// beats) and against the slopes between complexes, where the heart is quiet and
// what is steep is noise: electrode motion, muscle, steps of the baseline.
#include <deque>
#include <vector>

class TSignal;

class LeadQuality {
 public:
  explicit LeadQuality(int rate);

  // What one lead shows about a candidate beat.
  struct Reading {
    double slope = 0.0;         // steepest slope within 50 ms of the candidate
    double noise = 0.0;         // slope that the signal between beats exceeds a tenth of the time
    std::vector<double> shape;  // signed slopes within `shapeHalf` samples of the candidate
  };

  // Reads `channel` of `signal` about sample `at`; the noise comes from the 1.4 s before
  // it, less 80 ms about each of `beats` (sample positions) and about `at`.
  Reading read(TSignal& signal, int channel, int at, const std::deque<int>& beats, int shapeHalf);
  // The same reading of absolute slopes from sample `first` on (a lead's, or several
  // leads' summed), without the shape.
  static Reading measure(const std::vector<double>& slopes, int first, int at, const std::deque<int>& beats,
                         int rate);
  // The last read's absolute slopes, from sample `seriesStart()` to 50 ms after the candidate.
  const std::vector<double>& series() const { return slopes; }
  int seriesStart() const { return first; }
  // The steepest slope of `channel` of `signal` from sample `from` to `to`.
  double steepest(TSignal& signal, int channel, int from, int to);
  // Takes in the slope of a valid beat.
  void learn(double slope);
  // The usual QRS slope; 0 until three beats are known.
  double usualSlope() const;
  void reset() { usual.clear(); }

 private:
  int rate;
  std::deque<double> usual;  // the last valid beats' QRS slopes
  std::vector<double> samples, slopes;
  int first = 0;
};
