#pragma once
// A pacemaker's spike in the median beats of a resting ECG, taken out before they are
// delineated: its slopes would spread over the QRS on the wavelet scales.
#include <vector>

// The samples a pacing spike and its ringing take in the median beats; -1 where none.
struct PacingSpike {
  int from = -1, to = -1;
};

// Takes out of the median beats (at TRestingDelineator's rate, whole steps of `quantum`) a
// pacing spike near the fiducial, at `fiducial` samples into them, with a straight line from
// the sample before it and its ringing to the one after. Of the places that look like one, the
// spike is the narrowest, and of those the one that jumps farthest over the leads (its
// ringing can look like a smaller spike).
PacingSpike removePacingSpike(std::vector<std::vector<double>>& beats, int fiducial, double quantum);
