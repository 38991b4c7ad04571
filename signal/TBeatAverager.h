#pragma once
// One averaged beat per lead over the beats of a moving time window: 0.8 s segments
// of the signal, each less its own mean, aligned so that the reference lead's R peak
// falls at the fiducial offset (0.3 s). Only beats with an upright QRS and an R time
// in the reference lead, 0.2 < RR < 2.0 s and 0.85 < RR / mean RR < 1.2 take part.
#include <array>
#include <deque>
#include <vector>

#include "TBeat.h"
#include "Vector.h"

class TBeatList;
class TSignal;

class TBeatAverager {
 public:
  // Neither the signal nor the beat list is owned; `window` is in seconds.
  TBeatAverager(TSignal* signal, TBeatList* beats, double window);

  // Empties the window; every average becomes zeros.
  void reset();
  // Adds the beat, drops the beats `window` s or more older than it and recomputes the
  // averages; true when at least one beat took part.
  bool addBeat(const TBeat& beat);
  // The averaged beat of channel 0..15, in signal units.
  Vector getAverage(int channel) const { return averages.at(channel); }

  int getLength() const { return length; }
  int getFiducialOffset() const { return fiducialOffset; }
  int getReferenceLead() const { return referenceLead; }
  int getAveragedCount() const { return averagedCount; }
  TBeatList* getBeatList() const { return beatList; }

 private:
  // A beat of the window with its mean-free segments, once read in full for the
  // reference lead of `segmentLead` (a complete segment never changes).
  struct Entry {
    TBeat beat;
    int segmentLead = -1;
    std::vector<Vector> segments;
  };

  void recompute();
  bool takesPart(const TBeat& beat) const;
  const std::vector<Vector>& segmentsOf(Entry& entry);

  double window;
  TSignal* signal;
  TBeatList* beatList;
  int length;
  int fiducialOffset;
  int referenceLead = 0;
  int averagedCount = 0;
  std::array<Vector, 16> averages;
  std::deque<Entry> beats;
};
