#pragma once
// The flat-lead check's amplitude of one lead: the peak-to-peak of 3 s of the lead through a
// 10-Hz low-pass (48 symmetric taps at 250 Hz, aligned on its centre), the window's ends
// filtered as if zeros lay beyond them, and the 24 outputs past its end as zeros. The
// outputs that see only the window's samples depend on nothing but the signal, which never
// changes once written, so they are kept between calls: a candidate's window mostly overlaps
// the last one's.
#include <deque>
#include <vector>

class TSignal;

class LeadAmplitude {
 public:
  // Of the `length` samples of `channel` from `first` (at least twice the 48 taps).
  double peakToPeak(TSignal& signal, int channel, int first, int length);

 private:
  // Keeps the outputs at samples first..last that the signal holds.
  void extend(TSignal& signal, int channel, int first, int last);

  std::deque<double> kept;  // the full-window outputs at samples keptFrom on
  int keptFrom = 0;
  std::vector<double> samples;  // scratch
  std::vector<double> sums;     // scratch
};
