#include "TBeatList.h"

bool TBeatList::findBeatAt(double t, TBeat& out) {
  int lo = 0;
  int hi = getCount() - 1;
  while (hi >= lo) {
    const int mid = (lo + hi) / 2;
    getBeat(mid, out);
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
    getBeat(mid, out);
    if (t >= out.time) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (hi != lo) return false;
  getBeat(lo, out);
  return t < out.time;
}

bool TBeatList::findLastBeatBefore(double t, TBeat& out) {
  int lo = 0;
  int hi = getCount() - 1;
  while (hi > lo) {
    const int mid = (lo + hi + 1) / 2;
    getBeat(mid, out);
    if (t > out.time) {
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  if (hi != lo) return false;
  getBeat(lo, out);
  return t > out.time;
}
