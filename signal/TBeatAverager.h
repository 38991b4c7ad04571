#pragma once
// One averaged beat per lead of the patient's dominant beat over a moving time window: 0.8 s
// segments of the signal aligned on the dominant template's R, which falls at the fiducial
// offset (0.3 s). Only valid beats of the dominant QRS morphology (DominantBeat) whose interval
// from the beat before is at least 0.8 times the median of those of the window's dominant beats
// take part; rejected beats, ectopic, fusion and aberrant beats and premature beats of the
// dominant shape stay out. The average is robust to noise: the beats whose PQ-ST-T differs
// most from the window's median beat (a baseline step or a burst there) are left out, and
// each sample is the mean of the middle half of the remaining beats' values. With fewer than
// `minimumBeats` dominant beats in the window the averages are zeros: nothing is read.
#include <array>
#include <deque>
#include <span>
#include <vector>

#include "DominantBeat.h"
#include "SortedColumns.h"
#include "TBeat.h"
#include "Vector.h"

class TBeatList;
class TSignal;

class TBeatAverager {
 public:
  static constexpr int minimumBeats = 8;

  // Neither the signal nor the beat list is owned; `window` is in seconds.
  TBeatAverager(TSignal* signal, TBeatList* beats, double window);

  // Empties the window and forgets the dominant beat; every average becomes zeros.
  void reset();
  // Adds the beat, drops the beats `window` s or more older than it and recomputes the
  // averages; true when the averages can be read.
  bool addBeat(const TBeat& beat);
  // The averaged beat of channel 0..15, in signal units.
  Vector getAverage(int channel) const { return averages.at(channel); }

  int getLength() const { return length; }
  int getFiducialOffset() const { return fiducialOffset; }
  // The dominant beats of the window: the averages are read when there are `minimumBeats`.
  int getDominantCount() const { return dominantCount; }
  // The beats the averages are made of.
  int getAveragedCount() const { return averagedCount; }
  bool isReadable() const { return dominantCount >= minimumBeats; }
  // The segments of channel 0..15 of the beats the averages are made of, aligned as averaged;
  // none while the averages cannot be read.
  std::vector<std::span<const double>> getAveragedSegments(int channel) const;
  TBeatList* getBeatList() const { return beatList; }

 private:
  // A valid beat of the window; once its samples have all arrived, its group and its samples
  // from `margin` before its segment (at its fiducial point) to `margin` after it.
  struct Entry {
    double time = 0.0;      // of its fiducial point, s
    double rrBefore = 0.0;  // s from the valid beat before; 0 for the first
    bool read = false;
    DominantBeat::Match match{-1, 0};
    std::vector<std::vector<double>> samples;
    // Its segments aligned on R `shift` samples from the fiducial point, each less its mean
    // over the PQ-ST segment, lead after lead; the columns of the dominant beats and of the
    // averaged beats hold these values while it takes part.
    int shift = 0;
    std::vector<double> segments;
    std::vector<double> compared;  // its values at the samples held against the median beat
    bool dominant = false;
    bool averaged = false;
  };
  struct Taking {
    Entry* entry;
    int shift;
  };

  const std::vector<double>& segmentsOf(Entry& entry, int shift) const;
  void read(Entry& entry);
  // Puts the beat's values, at its shift, into the columns of the dominant beats, or takes
  // them out of the columns it is in.
  void join(Entry& entry, int shift);
  void leave(Entry& entry);
  void recompute();

  double window;
  TSignal* signal;
  TBeatList* beatList;
  int length;
  int fiducialOffset;
  int margin;  // samples read beyond the segment on each side, for the shift to R
  int dominantCount = 0;
  int averagedCount = 0;
  double lastTime = -1.0;
  int comparedFrom;
  int comparedTo;
  SortedColumns dominantColumns;  // the dominant beats' values at the compared samples
  SortedColumns averagedColumns;  // the averaged beats' values at every sample
  bool changed = false;
  DominantBeat dominant;
  std::array<Vector, 16> averages;
  std::deque<Entry> beats;
};
