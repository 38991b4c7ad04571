/*
 * Finds beats by time with binary searches and inserts a beat at its place by time. The searches
 * probe through getBeatInTimeOrder, which swaps a stored pair that is out of order, while
 * insertion walks the stored order itself and writes through addBeat and updateBeat.
 */
#include "TBeatList.h"

#include <vector>

bool TBeatList::findBeatAt(double t, TBeat& out) {
  int lo = 0;
  int hi = getCount() - 1;
  while (hi >= lo) {
    const int mid = (lo + hi) / 2;
    getBeatInTimeOrder(mid, out);
    if (t < out.time) {
      hi = mid - 1;
    } else if (out.time + out.duration > t) {
      return true;
    } else {
      lo = mid + 1;
    }
  }
  return false;
}

bool TBeatList::findFirstBeatAfter(double t, TBeat& out) {
  int lo = 0;
  int hi = getCount() - 1;
  while (hi > lo) {
    const int mid = (lo + hi) / 2;
    getBeatInTimeOrder(mid, out);
    if (t >= out.time) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (hi != lo) return false;
  getBeatInTimeOrder(lo, out);
  return t < out.time;
}

bool TBeatList::findLastBeatBefore(double t, TBeat& out) {
  int lo = 0;
  int hi = getCount() - 1;
  while (hi > lo) {
    // Rounding up keeps the loop moving: with lo = 3 and hi = 4 it probes 4, where rounding down
    // would probe 3 and could set lo to 3 again without end.
    const int mid = (lo + hi + 1) / 2;
    getBeatInTimeOrder(mid, out);
    if (t > out.time) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  // An empty list gives lo = 0 and hi = -1, so no beat is read.
  if (hi != lo) return false;
  getBeatInTimeOrder(lo, out);
  return t > out.time;
}

bool TBeatList::getBeatInTimeOrder(int position, TBeat& out) {
  if (!getBeat(position, out)) return false;
  TBeat other;
  if (out.classId == -1 && getBeat(position + 1, other) && storedBeforeEarlier(out, other))
    out = other;
  else if (getBeat(position - 1, other) && storedBeforeEarlier(other, out))
    out = other;
  return true;
}

int TBeatList::addBeatInTimeOrder(TBeat beat) {
  std::vector<TBeat> later;  // from the last beat back
  TBeat stored;
  int at = getCount();
  while (at > 0 && getBeat(at - 1, stored) && stored.time > beat.time) {
    later.push_back(stored);
    --at;
  }
  // From the end of the list back: a write that fails leaves every beat in the list.
  for (TBeat& moved : later) {
    // With 5 beats and at = 3, beat 4 is appended as 5 first, then beat 3 is rewritten as 4, which
    // frees index 3 for the new beat.
    ++moved.id;
    if (moved.id == getCount())
      addBeat(moved);
    else
      updateBeat(moved);
  }
  beat.id = at;
  if (later.empty()) return addBeat(beat);
  updateBeat(beat);
  return at;
}
