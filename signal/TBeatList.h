#pragma once
// Abstract indexed list of beats in time order, with binary searches by time that read
// beats only through getCount and getBeat.
#include "TBeat.h"

class TBeatList {
 public:
  virtual ~TBeatList() = default;

  virtual int getCount() const = 0;
  // Fills `out` with beat i; false, leaving `out` unchanged, when i is outside 0..count-1.
  virtual bool getBeat(int i, TBeat& out) = 0;
  // Appends and returns the index of the new beat.
  virtual int addBeat(const TBeat& beat) = 0;
  // Rewrites the stored beat whose index is beat.id.
  virtual void updateBeat(const TBeat& beat) = 0;
  // Marks beat i deleted (class -1) / undoes the deletion (class 0).
  virtual void deleteBeat(int i) = 0;
  virtual void restoreBeat(int i) = 0;

  bool getNext(int i, TBeat& out) { return getBeat(i + 1, out); }
  bool getPrevious(int i, TBeat& out) { return getBeat(i - 1, out); }
  bool getFirst(TBeat& out) { return getBeat(0, out); }
  bool getLast(TBeat& out) { return getBeat(getCount() - 1, out); }

  // A beat with time <= t < time + duration. In the three searches `out` holds the last
  // beat read, also when the result is false.
  bool findBeatAt(double t, TBeat& out);
  // The first beat whose time > t.
  bool findFirstBeatAfter(double t, TBeat& out);
  // The last beat whose time < t.
  bool findLastBeatBefore(double t, TBeat& out);
};
