#pragma once
// How clearly one lead shows its QRS complexes, seen two ways. The QRS is the steepest part of
// the ECG: its slope, a difference over 24 ms (most sensitive at 20-30 Hz, blind to mains hum
// and to the baseline), is held against the lead's usual QRS slope (the median of its last
// valid beats) and against the slopes between complexes, where the heart is quiet and what is
// steep is noise: electrode motion, muscle, steps of the baseline. Its R wave is the lead
// through a filter shaped like one (a Mexican hat, the second derivative of a Gaussian of
// 12 ms): matched to the R wave, it passes less of the broadband noise of muscle, which the
// slope takes in up to 50 Hz, and less of the slow motion of the electrodes.
#include <array>
#include <cstddef>
#include <deque>
#include <vector>

class TSignal;

class LeadQuality {
 public:
  enum View { slope, rWave, views };

  explicit LeadQuality(int rate);

  // A lead's usual QRS is the upper median of its QRS levels (the largest within `qrsHalfWidth`
  // s of the beat) at its last `learnedBeats` valid beats, known from `leastBeats`.
  static constexpr std::size_t learnedBeats = 8;
  static constexpr std::size_t leastBeats = 3;
  static constexpr double qrsHalfWidth = 0.05;
  // A lead whose slopes between beats stay under this share of its usual QRS slope nine tenths
  // of the time is quiet: what is steep there is the heart's, and a detector sees its QRS plainly.
  static constexpr double quietBelow = 0.2;

  // A lead's slope at the sample `x` points at: the sum of the 3 samples after it less the sum
  // of the 3 before (`slopeReach` samples each side).
  static constexpr int slopeReach = 3;
  static double slopeAt(const double* x) { return x[1] + x[2] + x[3] - x[-1] - x[-2] - x[-3]; }

  // What one view of a lead shows about a candidate beat.
  struct Level {
    double qrs = 0.0;    // the largest within 50 ms of the candidate
    double noise = 0.0;  // what the signal between beats exceeds a tenth of the time
  };
  struct Reading {
    std::array<double, views> qrs{};  // each view's QRS level
    std::vector<double> shape;        // signed slopes within `shapeHalf` samples of the candidate
  };

  // Reads `channel` of `signal` about sample `at`; the noise comes from the 1.4 s before
  // it, less 80 ms about each of `beats` (sample positions) and about `at`.
  Reading read(TSignal& signal, int channel, int at, const std::deque<int>& beats, int shapeHalf);
  // What `between`, a view's absolute values between beats, exceeds a tenth of the time; 0 for none.
  // Reorders `between`.
  static double noiseOf(std::vector<double>& between);
  // The same reading of one view's absolute values from sample `first` on (a lead's, or
  // several leads' summed).
  static Level measure(const std::vector<double>& series, int first, int at, const std::deque<int>& beats,
                       int rate);
  // The last read's noise of `view`, and its absolute values from sample `seriesStart()` to
  // 50 ms after the candidate. The R wave's are filtered only when asked for: the slopes
  // mostly decide.
  double noise(View view);
  const std::vector<double>& series(View view);
  int seriesStart() const { return first; }
  // The steepest slope of `channel` of `signal` from sample `from` to `to`.
  double steepest(TSignal& signal, int channel, int from, int to);
  // Takes in the QRS levels of a valid beat.
  void learn(const std::array<double, views>& qrs);
  // The usual QRS of `view`; 0 until three beats are known.
  double usual(View view) const;

 private:
  // The R wave filtered at the sample `x` points at.
  double rWaveAt(const double* x) const;
  // Fills the R wave's series and noise of the last read.
  void readRWave();

  int rate;
  std::array<std::deque<double>, views> learnt;  // the last valid beats' QRS levels
  std::vector<double> hat;                       // the R-wave filter's taps
  // The last read: its samples from `first` less `reach`, its candidate, the beats left out of
  // its noise, and each view's values and noise (the R wave's once filtered).
  std::vector<double> samples;
  int reach = 0;
  int first = 0;
  int at = 0;
  std::deque<int> beats;
  std::array<std::vector<double>, views> values;
  std::array<double, views> noises{};
  bool rWaveRead = false;
};
