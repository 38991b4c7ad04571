#pragma once
// Wave points of one averaged beat of one lead at 250 Hz (P wave, QRS complex, T wave)
// from the quadratic-spline wavelet scales of the beat (after Martinez et al., IEEE
// TBME 51(4), 2004). Points are sample indices into the beat; 0 means not found.
#include <array>

#include "Vector.h"

class TBeatDelineator {
 public:
  struct Points {
    int pOnset = 0;
    int pPeak = 0;
    int pEnd = 0;
    int qrsOnset = 0;
    int mainPeak = 0;  // R, or the negative main wave
    int q = 0;
    int r = 0;
    int s = 0;
    int qrsEnd = 0;
    int tOnset = 0;
    int tPeak = 0;
    int tEnd = 0;
  };

  TBeatDelineator();

  // `fiducial` is the alignment point's index in the beat, `rr` the RR interval in
  // samples. Throws ErgoError for a rate other than 250 Hz, keeping the last points.
  void delineate(const Vector& beat, int rate, int fiducial, int rr);

  const Points& getPoints() const { return points; }

 private:
  std::array<Vector, 3> filters;  // scales 2^1, 2^2 and 2^4
  Points points;
};
