/*
 * Checks a single beat's value handling and then the time searches that beat lists inherit from
 * TBeatList. The beat tests cover what absent values read as, which indexes are accepted and what
 * a time shift moves. The search tests run on VectorBeatList, a plain in-memory list, so that only
 * the inherited code is exercised. They compare its answers first with a small table, then with a
 * linear scan over many times, and last with the same beats stored in time order.
 */
#include "TBeat.h"

#include <gtest/gtest.h>

#include <vector>

#include "TBeatList.h"
#include "TBufferedSignal.h"

namespace {

TEST(TBeat, StartsWithEveryValueAbsent) {
  TBufferedSignal<short> signal(4, 8, 13, 250);
  TBeat loose;
  TBeat beat(7, &signal);
  EXPECT_EQ(beat.id, 7);
  // A known value that was not set reads as -1, while an index past the globals, such as 3, reads
  // as 0. The same split holds for measures: the beat without a signal gives 0 and the one with 13
  // channels gives -1.
  EXPECT_DOUBLE_EQ(beat.getGlobalValue(TBeat::meanRR), -1.0);
  EXPECT_FALSE(beat.globalPresent[TBeat::meanRR]);
  EXPECT_DOUBLE_EQ(beat.getGlobalValue(3), 0.0);
  EXPECT_DOUBLE_EQ(loose.getMeasure(0, 0), 0.0);
  EXPECT_DOUBLE_EQ(beat.getMeasure(0, 0), -1.0);
  EXPECT_FALSE(beat.hasMeasure(0, 0));
  EXPECT_EQ(beat.classId, 0);
  EXPECT_TRUE(beat.valid);
}

TEST(TBeat, IgnoresMeasuresOutsideItsSignalsChannels) {
  TBufferedSignal<short> signal(4, 8, 13, 250);
  TBeat beat(0, &signal);
  const TBeat before = beat;
  // Each of these three indexes lies outside the valid range: measure 17, channel 13 and channel
  // -1. The call further down with channel 12 and measure 16 uses the last valid pair, so the two
  // together pin both limits.
  beat.setMeasure(0, 17, 5.0);
  beat.setMeasure(13, 0, 5.0);
  beat.setMeasure(-1, 0, 5.0);
  beat.setGlobalValue(3, 5.0);
  EXPECT_EQ(beat.measures, before.measures);
  EXPECT_EQ(beat.measurePresent, before.measurePresent);
  EXPECT_EQ(beat.globalValues, before.globalValues);
  beat.setMeasure(12, 16, 0.4);
  EXPECT_TRUE(beat.hasMeasure(12, 16));
  EXPECT_DOUBLE_EQ(beat.getMeasure(12, 16), 0.4);
  EXPECT_FALSE(beat.hasMeasure(13, 16));
}

TEST(TBeat, ShiftTimeMovesOnlyPresentTimes) {
  TBufferedSignal<short> signal(4, 8, 2, 250);
  TBeat beat(0, &signal);
  beat.time = 1.0;
  beat.duration = 0.8;
  // Only channel 1 gets times, and pWaveTime is left out. An absent time must stay at -1 after the
  // shift; adding 2.0 to it would give 1.0, which looks like a real time. The QRS width is a
  // length, so it must not move either.
  beat.setMeasure(1, TBeat::fiducialTime, 1.1);
  beat.setMeasure(1, TBeat::rWaveTime, 1.2);
  beat.setMeasure(1, TBeat::qrsWidth, 0.09);
  beat.shiftTime(2.0);
  EXPECT_DOUBLE_EQ(beat.time, 3.0);
  EXPECT_DOUBLE_EQ(beat.duration, 0.8);
  EXPECT_DOUBLE_EQ(beat.getMeasure(1, TBeat::fiducialTime), 3.1);
  EXPECT_DOUBLE_EQ(beat.getMeasure(1, TBeat::rWaveTime), 3.2);
  EXPECT_DOUBLE_EQ(beat.getMeasure(1, TBeat::qrsWidth), 0.09);
  EXPECT_DOUBLE_EQ(beat.getMeasure(1, TBeat::pWaveTime), -1.0);
  EXPECT_DOUBLE_EQ(beat.getMeasure(0, TBeat::fiducialTime), -1.0);
}

// Beats held by value, to exercise the searches on their own.
class VectorBeatList : public TBeatList {
 public:
  int getCount() const override { return static_cast<int>(beats.size()); }
  bool getBeat(int i, TBeat& out) override {
    // An index out of range returns false before out is written, so the caller's beat keeps its
    // content.
    if (i < 0 || i >= getCount()) return false;
    out = beats[i];
    return true;
  }
  int addBeat(const TBeat& beat) override {
    beats.push_back(beat);
    return getCount() - 1;
  }
  void updateBeat(const TBeat&) override {}
  void deleteBeat(int) override {}
  void restoreBeat(int) override {}

  std::vector<TBeat> beats;
};

TBeat beatAt(int id, double time, double duration) {
  TBeat beat(id, nullptr);
  beat.time = time;
  beat.duration = duration;
  return beat;
}

TEST(TBeatList, SearchesByTime) {
  VectorBeatList list;
  list.addBeat(beatAt(0, 1.0, 0.8));
  list.addBeat(beatAt(1, 2.0, 0.8));
  struct Case {
    int search;  // 0 findBeatAt, 1 findFirstBeatAfter, 2 findLastBeatBefore
    double t;
    int found;  // id, or -1
  };
  // The beats cover 1.0 to 1.8 and 2.0 to 2.8. A beat includes its start but not its end, so 2.0
  // finds beat 1 and 2.8 finds nothing. The other two searches are strict: after 2.0 there is no
  // beat, and before 2.0 comes beat 0.
  const Case cases[] = {
      {0, 1.9, -1}, {0, 2.0, 1}, {0, 1.0, 0}, {0, 0.5, -1}, {0, 2.8, -1}, {1, 1.0, 1},
      {1, 2.0, -1}, {1, 0.0, 0}, {2, 2.0, 0}, {2, 1.0, -1}, {2, 5.0, 1},
  };
  for (const Case& c : cases) {
    TBeat out;
    const bool found = c.search == 0   ? list.findBeatAt(c.t, out)
                       : c.search == 1 ? list.findFirstBeatAfter(c.t, out)
                                       : list.findLastBeatBefore(c.t, out);
    EXPECT_EQ(found ? out.id : -1, c.found) << "search " << c.search << " at " << c.t;
  }
  TBeat last;
  list.getLast(last);
  EXPECT_EQ(last.id, 1);
  EXPECT_FALSE(list.getNext(1, last));
  EXPECT_TRUE(list.getPrevious(1, last));
  EXPECT_EQ(last.id, 0);
}

TEST(TBeatList, SearchesAgreeWithALinearScan) {
  VectorBeatList list;
  // Starts are 1.0, 1.0 and 0.7 apart in turn, and with a duration of 0.5 the beats never overlap.
  // The uneven spacing leaves gaps of different lengths to search in.
  for (int i = 0; i < 37; ++i) list.addBeat(beatAt(i, 0.5 + 0.9 * i + (i % 3) * 0.1, 0.5));
  for (double t = 0.0; t < 36.0; t += 0.05) {
    int at = -1, after = -1, before = -1;
    for (const TBeat& b : list.beats) {
      // The first two answers keep the first match, hence the checks for a negative value. The
      // third is overwritten until the last earlier beat remains.
      if (at < 0 && b.time <= t && t < b.time + b.duration) at = b.id;
      if (after < 0 && b.time > t) after = b.id;
      if (b.time < t) before = b.id;
    }
    TBeat out;
    EXPECT_EQ(list.findBeatAt(t, out) ? out.id : -1, at) << t;
    EXPECT_EQ(list.findFirstBeatAfter(t, out) ? out.id : -1, after) << t;
    EXPECT_EQ(list.findLastBeatBefore(t, out) ? out.id : -1, before) << t;
  }
  VectorBeatList empty;
  // The id 9 shows that a failed search leaves the output beat alone.
  TBeat out = beatAt(9, 9.0, 1.0);
  EXPECT_FALSE(empty.findBeatAt(1.0, out));
  EXPECT_FALSE(empty.findFirstBeatAfter(1.0, out));
  EXPECT_FALSE(empty.findLastBeatBefore(1.0, out));
  EXPECT_EQ(out.id, 9);
}

// Beat files of earlier versions hold a rejected beat before the beat that released it,
// which may start earlier: the searches take each such pair in time order.
TEST(TBeatList, SearchesTakeARejectedBeatStoredBeforeAnEarlierOneInTimeOrder) {
  VectorBeatList list;
  std::vector<TBeat> byTime;
  double t0 = 0.5;
  for (int i = 0; i < 41; ++i, t0 += 0.9) {
    if (i % 4 == 1) {
      // The rejected beat gets the lower id but starts 12, 62 or 112 ms after the released one,
      // and lies wholly inside it. Storage order and time order therefore differ for this pair
      // only.
      TBeat rejected = beatAt(list.getCount(), t0 + 0.012 + 0.05 * (i % 3), 0.3);
      rejected.classId = -1;
      TBeat released = beatAt(list.getCount() + 1, t0, 0.5);
      list.addBeat(rejected);
      list.addBeat(released);
      byTime.push_back(released);
      byTime.push_back(rejected);
      t0 += 0.9;
    }
    list.addBeat(beatAt(list.getCount(), t0, 0.5));
    byTime.push_back(list.beats.back());
  }
  // The same beats stored in time order find the same beats.
  VectorBeatList sorted;
  // The beats keep the ids they have in the other list, so answers from both lists can be compared
  // by id although the positions differ.
  sorted.beats = byTime;
  // Steps of 3 ms put several samples inside even the shortest 12 ms distance between the two
  // starts of a pair.
  for (double t = 0.0; t < 40.0; t += 0.003) {
    int after = -1, before = -1;
    for (const TBeat& b : byTime) {
      if (after < 0 && b.time > t) after = b.id;
      if (b.time < t) before = b.id;
    }
    TBeat out, expected;
    EXPECT_EQ(list.findBeatAt(t, out) ? out.id : -1, sorted.findBeatAt(t, expected) ? expected.id : -1) << t;
    EXPECT_EQ(list.findFirstBeatAfter(t, out) ? out.id : -1, after) << t;
    EXPECT_EQ(list.findLastBeatBefore(t, out) ? out.id : -1, before) << t;
  }
}

}  // namespace
