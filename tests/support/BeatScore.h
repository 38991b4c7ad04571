#pragma once
// Beat-by-beat scoring of detections against reference beats: a detection matches
// the nearest unmatched reference beat within the window (ANSI/AAMI EC57: 150 ms).
#include <vector>

struct BeatScore {
  int truePositives = 0;
  int falseNegatives = 0;
  int falsePositives = 0;

  double sensitivity() const;           // percent
  double positivePredictivity() const;  // percent
};

// Both lists in seconds, ascending.
BeatScore scoreBeats(const std::vector<double>& reference, const std::vector<double>& detected,
                     double window = 0.15);
