// The ECG strip's keys, wheel, clicks and scroll bar without a widget: where the view
// goes, which beat is selected and exactly when the selection event fires.
#include <gtest/gtest.h>

#include "StripFixtures.h"
#include "TLinearEcgNavigator.h"

namespace {

using Key = TLinearEcgNavigator::Key;

class TLinearEcgNavigatorTest : public ::testing::Test {
 protected:
  // A 60 s recording, a 10 s span on a 1000 px picture.
  void attach(double seconds = 60.0) {
    signal = flatSignal(seconds, 2);
    geometry.setPictureSize(1000, 400);
    navigator.attachSignal(signal.get());
    navigator.onChanged = [this] { ++redraws; };
    navigator.onSelectBeat = [this] { selections.push_back(navigator.getSelectedBeatId()); };
  }
  void withBeats() {
    addRegularBeats(beats, signal.get(), signal->getDuration());
    navigator.setBeatList(&beats);
    navigator.selectMode = true;
  }
  void startAt(double t) {
    navigator.setStartTime(t);
    redraws = 0;
    selections.clear();
  }
  double start() const { return geometry.startTime; }

  std::unique_ptr<TBufferedSignal<short>> signal;
  MemoryBeatList beats;
  TLinearEcgGeometry geometry;
  TLinearEcgNavigator navigator{geometry};
  int redraws = 0;
  std::vector<int> selections;
};

TEST_F(TLinearEcgNavigatorTest, ScrollingKeysAndTheWheelOutsideSelection) {
  attach();
  struct Case {
    double from;
    Key key;
    double to;
  };
  for (const Case& c :
       {Case{20, Key::right, 21}, Case{49.5, Key::right, 50}, Case{50, Key::right, 50},
        Case{20, Key::left, 19}, Case{0.5, Key::left, 0}, Case{33, Key::home, 0}, Case{0, Key::end, 50}}) {
    startAt(c.from);
    EXPECT_TRUE(navigator.key(c.key));
    EXPECT_DOUBLE_EQ(start(), c.to) << "from " << c.from << " key " << static_cast<int>(c.key);
    EXPECT_GT(redraws, 0);
  }
  startAt(20);
  navigator.wheel(120, false);
  EXPECT_DOUBLE_EQ(start(), 21);
  navigator.wheel(-120, false);
  navigator.wheel(-120, false);
  EXPECT_DOUBLE_EQ(start(), 19);
  EXPECT_EQ(navigator.scrollBar().range.maximum, 510);
  EXPECT_EQ(navigator.scrollBar().position, 190);
}

TEST_F(TLinearEcgNavigatorTest, PagingMovesInFiveStepsThatTheScrollBarClamps) {
  attach();
  startAt(48);
  navigator.key(Key::pageDown);
  // 50, then 52 which the bar (at most 510 tenths) sets back to 51; 51 + 10 > 60 stops.
  EXPECT_DOUBLE_EQ(start(), 51);
  EXPECT_EQ(navigator.scrollBar().position, 510);
  startAt(1);
  navigator.key(Key::pageUp);  // one step to -1, which the bar brings back to 0
  EXPECT_DOUBLE_EQ(start(), 0);
  startAt(20);
  navigator.key(Key::pageDown);
  EXPECT_DOUBLE_EQ(start(), 30);
  EXPECT_EQ(redraws, 5);
}

TEST_F(TLinearEcgNavigatorTest, ShortRecordingEndsLeftOfItsStart) {
  attach(6);
  navigator.key(Key::end);
  EXPECT_DOUBLE_EQ(start(), -4);
  EXPECT_EQ(navigator.scrollBar().range.maximum, 0);
  EXPECT_EQ(navigator.scrollBar().position, 0);
}

TEST_F(TLinearEcgNavigatorTest, KeypadZoomKeepsHalfTheViewTimeAndStaysWithinLimits) {
  attach();
  startAt(20);
  navigator.key(Key::zoomIn);
  EXPECT_DOUBLE_EQ(geometry.getViewTime(), 7.5);
  EXPECT_DOUBLE_EQ(start(), 21.25);
  navigator.key(Key::zoomOut);
  EXPECT_DOUBLE_EQ(geometry.getViewTime(), 10);
  EXPECT_DOUBLE_EQ(start(), 20);
  for (int i = 0; i < 30; ++i) navigator.key(Key::zoomIn);
  EXPECT_DOUBLE_EQ(geometry.getViewTime(), 1);
  redraws = 0;
  navigator.key(Key::zoomIn);  // a 1 s span does not zoom
  EXPECT_EQ(redraws, 0);
  for (int i = 0; i < 30; ++i) navigator.key(Key::zoomOut);
  EXPECT_DOUBLE_EQ(geometry.getViewTime(), 60);
}

TEST_F(TLinearEcgNavigatorTest, ShiftWheelZoomKeepsThePictureCentre) {
  attach();
  geometry.setWidthUnit(2);
  startAt(0);
  navigator.wheel(120, true);
  EXPECT_DOUBLE_EQ(geometry.getViewDuration(), 15);
  EXPECT_DOUBLE_EQ(start(), 2.5);
  navigator.wheel(-120, true);
  EXPECT_DOUBLE_EQ(geometry.getViewDuration(), 20);
  EXPECT_DOUBLE_EQ(start(), 0);
}

TEST_F(TLinearEcgNavigatorTest, UpAndDownShiftTheStripsByMillimetres) {
  attach();
  navigator.key(Key::down);
  navigator.key(Key::down);
  EXPECT_EQ(geometry.verticalOffset, 2);
  navigator.key(Key::up);
  EXPECT_EQ(geometry.verticalOffset, 1);
}

TEST_F(TLinearEcgNavigatorTest, WithoutASignalKeysAndWheelAreIgnored) {
  geometry.setPictureSize(1000, 400);
  navigator.onChanged = [this] { ++redraws; };
  EXPECT_FALSE(navigator.key(Key::right));
  EXPECT_FALSE(navigator.wheel(120, false));
  EXPECT_EQ(redraws, 0);
}

TEST_F(TLinearEcgNavigatorTest, ScrollBarMovesTheStartInTenths) {
  attach();
  navigator.scrollBarMoved(123);
  EXPECT_DOUBLE_EQ(start(), 12.3);
  navigator.scrollBarMoved(9999);
  EXPECT_DOUBLE_EQ(start(), 51);
}

// Beats lie every 0.8 s from 0.5 s: beat i spans 0.5 + 0.8 i to 0.6 + 0.8 i.
TEST_F(TLinearEcgNavigatorTest, ArrowsStepThroughValidBeatsAndFireEachTime) {
  attach();
  withBeats();
  startAt(0);
  navigator.key(Key::right);  // no selection yet: nothing
  EXPECT_TRUE(selections.empty());
  EXPECT_DOUBLE_EQ(start(), 0);
  navigator.setSelectedBeatId(10);
  beats.deleteBeat(11);
  beats.deleteBeat(12);
  navigator.key(Key::right);
  EXPECT_EQ(selections, (std::vector<int>{10, 13}));
  navigator.key(Key::left);
  EXPECT_EQ(selections.back(), 10);
  // Stepping past the right edge brings the beat's end to it.
  startAt(0);
  navigator.setSelectedBeatId(15);  // 12.5 .. 12.6
  navigator.key(Key::right);
  EXPECT_NEAR(start(), 3.4, 1e-9);
  navigator.key(Key::left);  // beat 15 lies in view: the view stays
  EXPECT_NEAR(start(), 3.4, 1e-9);
  startAt(20);
  navigator.key(Key::left);  // beat 14, 11.7 s: the view starts at it
  EXPECT_DOUBLE_EQ(start(), 0.5 + 0.8 * 14);
  const int last = beats.getCount() - 1;
  navigator.setSelectedBeatId(last);
  selections.clear();
  navigator.key(Key::right);
  EXPECT_TRUE(selections.empty());
  EXPECT_EQ(navigator.getSelectedBeatId(), last);
}

TEST_F(TLinearEcgNavigatorTest, HomeEndAndPagingSelectByBinarySearch) {
  attach();
  withBeats();
  startAt(20);
  navigator.key(Key::home);
  EXPECT_EQ(selections, (std::vector<int>{0}));
  navigator.key(Key::end);
  EXPECT_EQ(selections.back(), beats.getCount() - 1);
  startAt(20);
  navigator.key(Key::pageDown);  // last beat before 40 s: 39.7
  EXPECT_EQ(selections, (std::vector<int>{49}));
  startAt(20);
  navigator.key(Key::pageUp);  // first beat after 10 s: 10.1
  EXPECT_EQ(selections, (std::vector<int>{12}));
  // Paging fires also when the search finds the beat already selected.
  navigator.setSelectedBeatId(0);
  startAt(0);
  navigator.key(Key::pageUp);  // first beat after -10 s: beat 0
  EXPECT_EQ(selections, (std::vector<int>{0}));
}

TEST_F(TLinearEcgNavigatorTest, ClicksSelectTheBeatUnderThePointerOnce) {
  attach();
  withBeats();
  startAt(0);
  navigator.click(52, 1000);   // 0.52 s: beat 0
  navigator.click(55, 1000);   // the same beat: nothing
  navigator.click(70, 1000);   // between beats: nothing
  navigator.click(135, 1000);  // 1.35 s: beat 1
  EXPECT_EQ(selections, (std::vector<int>{0, 1}));
  navigator.selectMode = false;
  navigator.click(215, 1000);
  EXPECT_EQ(selections.size(), 2u);
}

TEST_F(TLinearEcgNavigatorTest, HostSelectionFiresOnlyOnAChange) {
  attach();
  withBeats();
  redraws = 0;
  navigator.setSelectedBeatId(-1);
  EXPECT_EQ(redraws, 0);
  navigator.setSelectedBeatId(4);
  navigator.setSelectedBeatId(4);
  EXPECT_EQ(selections, (std::vector<int>{4}));
  EXPECT_EQ(redraws, 1);
}

TEST_F(TLinearEcgNavigatorTest, WithoutABeatListSelectionModeOnlyScrolls) {
  attach();
  navigator.selectMode = true;
  startAt(20);
  navigator.key(Key::right);
  navigator.key(Key::home);
  navigator.click(100, 1000);
  EXPECT_DOUBLE_EQ(start(), 0);
  EXPECT_TRUE(selections.empty());
}

}  // namespace
