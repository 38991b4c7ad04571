#pragma once
// Wave onsets and ends of one lead's median beat of a resting ECG at 250 Hz, from the
// quadratic-spline wavelet scales of TWaveletTransform, by the rules of Martinez et al., IEEE
// TBME 51(4):570-581, 2004: the QRS between the first and last significant modulus maxima of
// scale 2^2 (sought from its largest one as far as the widest complexes reach, and back no
// farther than where the modulus rests 20 ms at the baseline: the PR segment), P and T between
// the two largest opposite maxima of scale 2^4 in windows set by the RR after the QRS (the T's
// ending before the next QRS, and its weaker one at least a fifth of the other: a U wave's is
// not; after the steepest, the first of a run of one sign; the P's within 0.1 s of each other,
// or 0.12 s where none lies so near: the longest P waves); each boundary where the scale's
// modulus falls below a fraction of its outermost maximum (the same for either sign of the
// QRS's slopes), or at the modulus's first local minimum. No boundary sits at a fixed offset
// and the P and T searches reach as far as a long PR or QT needs; no maximum counts that one
// step of the samples' quantization gives. The live test's ST measure (AveragedBeatST) takes
// its QRS onsets and ends.
#include <cmath>
#include <vector>

class TRestingDelineator {
 public:
  static constexpr int rate = 250;
  static int samples(double seconds) { return static_cast<int>(std::lround(seconds * rate)); }

  // Sample indices into the beat; -1 where not found.
  struct Waves {
    int pOnset = -1;
    int pEnd = -1;
    int qrsOnset = -1;
    int qrsEnd = -1;
    int tEnd = -1;
  };

  // `fiducial` is the QRS's alignment point in the beat, `rr` the RR interval in samples;
  // the P wave ends by `atrialEnd` when given (a ventricular pacing spike's end). `quantum` is
  // the samples' quantization step, when they have one: no wave is smaller than one step.
  // `next`, when given, is how many samples after the fiducial the next QRS comes (a premature
  // beat's, sooner than the RR says): the T wave is sought before it.
  static Waves delineate(const std::vector<double>& beat, int fiducial, int rr, int atrialEnd = -1,
                         double quantum = 0.0, int next = -1);
};
