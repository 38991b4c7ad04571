/*
 * Exercises the beat list that keeps a limited number of recent beats in memory. The tests fill it
 * past its capacity, try to edit a stored beat, and read into a beat that already holds other
 * values. Together they fix that ids follow the current position, that edits have no effect, and
 * that a read replaces the whole output beat.
 */
#include "TBufferedBeatList.h"

#include <gtest/gtest.h>

#include "TBufferedSignal.h"

namespace {

TEST(TBufferedBeatList, OverwritesTheOldestBeatWhenFull) {
  TBufferedSignal<short> signal(4, 8, 13, 250);
  TBufferedBeatList list(&signal, 200);
  int index = -1;
  for (int i = 0; i < 201; ++i) {
    // Each beat is handed over with id 0, so the ids read back below come from the list and not
    // from the caller.
    TBeat beat(0, &signal);
    beat.time = i;
    index = list.addBeat(beat);
  }
  EXPECT_EQ(index, 199);
  EXPECT_EQ(list.getCount(), 200);
  TBeat out;
  ASSERT_TRUE(list.getBeat(0, out));
  // Adding 201 beats to 200 places drops the one at time 0. Position 0 then holds time 1, and
  // position 199 holds time 200.
  EXPECT_DOUBLE_EQ(out.time, 1.0);
  EXPECT_EQ(out.id, 0);
  EXPECT_EQ(out.signal, &signal);
  ASSERT_TRUE(list.getLast(out));
  EXPECT_DOUBLE_EQ(out.time, 200.0);
  EXPECT_EQ(out.id, 199);
  EXPECT_FALSE(list.getBeat(200, out));
  EXPECT_TRUE(list.findBeatAt(57.0, out) == false && list.findLastBeatBefore(57.5, out));
  EXPECT_DOUBLE_EQ(out.time, 57.0);
}

TEST(TBufferedBeatList, KeepsBeatsAsDetected) {
  TBufferedSignal<short> signal(4, 8, 2, 250);
  TBufferedBeatList list(&signal, 3);
  TBeat beat(0, &signal);
  beat.classId = 4;
  list.addBeat(beat);
  // Neither the deletion nor the update reaches the stored beat, so class 4 is still there at the
  // end.
  list.deleteBeat(0);
  beat.classId = 9;
  list.updateBeat(beat);
  TBeat out;
  list.getBeat(0, out);
  EXPECT_EQ(out.classId, 4);
}

TEST(TBufferedBeatList, ReadsIntoAClearedBeatWithItsOwnSlopeMarker) {
  TBufferedSignal<short> signal(4, 8, 2, 250);
  TBufferedBeatList list(&signal, 3);
  TBeat beat(0, &signal);
  beat.setMeasure(0, TBeat::stSlope, -1200);  // stored, but not above the ring's -1000 marker
  beat.setMeasure(1, TBeat::stSlope, -999);
  list.addBeat(beat);

  // A beat full of values from elsewhere: nothing of it may survive the read.
  TBeat out(5, nullptr);
  out.time = 99.0;
  out.measures[0].fill(7.0);
  out.measurePresent[0].fill(true);
  // Channel 15 is beyond the signal's two channels. Clearing only the channels in use would leave
  // this flag set.
  out.measurePresent[15].fill(true);
  ASSERT_TRUE(list.getBeat(0, out));
  EXPECT_FALSE(out.hasMeasure(0, TBeat::stSlope));
  EXPECT_TRUE(out.hasMeasure(1, TBeat::stSlope));
  EXPECT_FALSE(out.hasMeasure(0, TBeat::pWaveTime));
  EXPECT_DOUBLE_EQ(out.getMeasure(0, TBeat::qrsWidth), -1.0);
  EXPECT_FALSE(out.measurePresent[15][0]);
  EXPECT_DOUBLE_EQ(out.time, 0.0);
}

}  // namespace
