#pragma once
// Abstract indexed list of beats in time order, with binary searches by time that read
// beats only through getCount and getBeat. Beat files written before beats were kept in
// time order may hold a rejected beat (class -1) just before a beat that starts earlier:
// the detector emits a beat it held and then rejects before the beat that released it.
// The searches take such a pair in its time order.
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

  // Writes the beat at its place in time order and returns its index: beats of the list
  // that start later move one place on (their ids with them).
  int addBeatInTimeOrder(TBeat beat);

  // Whether `beat`, stored just before `next`, is a rejected beat that belongs after it.
  static bool storedBeforeEarlier(const TBeat& beat, const TBeat& next) {
    return beat.classId == -1 && next.time < beat.time;
  }

 private:
  // The beat at `position` in time order.
  bool getBeatInTimeOrder(int position, TBeat& out);
};
