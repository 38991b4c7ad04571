// The ECG strip's geometry without a widget: spans, drawing mode, scroll range, label
// ladder, strips and names, beat columns, caliper readings and prematurity colours.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "StripFixtures.h"
#include "TLinearEcgGeometry.h"

namespace {

// Builds the geometry most tests start from; startTime keeps its default unless a test sets it. At
// 1000 px, 10 s and width unit 1 it gives 100 px/s, the scale behind most of the expected numbers.
TLinearEcgGeometry geometryFor(TSignal* signal, int width, int height, double viewTime,
                               double widthUnit = 1.0) {
  TLinearEcgGeometry g;
  g.setSignal(signal);
  g.setPictureSize(width, height);
  g.setWidthUnit(widthUnit);
  g.setViewTime(viewTime);
  return g;
}

// The limits of 1 and 60 s apply to the view time before the width unit multiplies it, so 100 s at
// unit 2 becomes 60 and spans 120 s. NaN, which fails every ordered comparison, must end at the
// lower limit.
TEST(TLinearEcgGeometryTest, ViewTimeIsClampedAndTheSpanFollowsTheWidthUnit) {
  struct Case {
    double viewTime, widthUnit, wantViewTime, wantSpan;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const Case& c : {Case{0.5, 1, 1, 1}, Case{100, 1, 60, 60}, Case{nan, 1, 1, 1}, Case{0.5, 2, 1, 2},
                        Case{100, 2, 60, 120}, Case{10, 2, 10, 20}, Case{5, 0.5, 5, 2.5}}) {
    TLinearEcgGeometry g;
    g.setWidthUnit(c.widthUnit);
    g.setViewTime(c.viewTime);
    EXPECT_EQ(g.getViewTime(), c.wantViewTime) << c.viewTime << " at " << c.widthUnit;
    EXPECT_EQ(g.getViewDuration(), c.wantSpan) << c.viewTime << " at " << c.widthUnit;
  }
}

// The width unit stretches the time a square stands for, not the square: at unit 2 the same pixels
// span 20 s instead of 10.
TEST(TLinearEcgGeometryTest, PaperSpeedKeepsSquaresAndMillivoltsInPixels) {
  auto signal = flatSignal(60);
  const auto at25 = geometryFor(signal.get(), 1000, 600, 10, 1.0);
  for (double unit : {0.5, 2.0}) {
    const auto g = geometryFor(signal.get(), 1000, 600, 10, unit);
    EXPECT_DOUBLE_EQ(g.majorStep(), at25.majorStep()) << unit;
    EXPECT_EQ(g.pxPerMv(), at25.pxPerMv()) << unit;
    EXPECT_DOUBLE_EQ(g.getViewDuration(), 10 * unit);
  }
  // 100 px/s make a 0.2 s square 20 px wide, and a millivolt is two squares high.
  EXPECT_EQ(at25.pxPerMv(), 40);
}

TEST(TLinearEcgGeometryTest, TrueSizeViewTimeGivesMillimetresOfTheScreen) {
  auto signal = flatSignal(60);
  // The view times that result, about 20.3 s for 1920 px and 10.6 s for the other two, lie within
  // the 1 to 60 s limits; a clamped one would no longer give true size.
  for (auto [width, dpi] : {std::pair{1920, 96.0}, {1000, 96.0}, {1500, 144.0}}) {
    const auto g = geometryFor(signal.get(), width, 600, TLinearEcgGeometry::trueSizeViewTime(width, dpi));
    EXPECT_NEAR(g.majorStep(), 5 * dpi / 25.4, 1e-9) << width << " px at " << dpi << " dpi";
    EXPECT_NEAR(g.pps(), 25 * dpi / 25.4, 1e-9) << width << " px at " << dpi << " dpi";
  }
}

// At 250 Hz, 3 s are 750 samples for 1000 columns and are joined. 4 s are exactly 1000, and
// equality counts as enveloped.
TEST(TLinearEcgGeometryTest, FewerSamplesThanColumnsAreJoinedMoreAreEnveloped) {
  auto signal = flatSignal(60);
  for (auto [viewTime, expanded] : {std::pair{10.0, false}, {3.0, true}, {4.0, false}}) {
    const auto g = geometryFor(signal.get(), 1000, 600, viewTime);
    EXPECT_EQ(g.expanded(), expanded) << viewTime << " s, " << g.spanSamples() << " samples";
  }
}

// For 60 s seen through 10 s the maximum is (60 - 10 + 1) * 10 = 510. The extra second is granted
// only if the recording is longer than the view: 10 s in a 10 s view give 0, not 10. The other two
// values are a tenth of the view and the whole view, in tenths of a second.
TEST(TLinearEcgGeometryTest, ScrollRangeCountsTenthsAndGoesOneSecondPastTheEnd) {
  struct Case {
    double seconds, viewTime;
    TLinearEcgGeometry::ScrollRange want;
  };
  for (const Case& c : {Case{60, 10, {510, 10, 100}}, Case{6, 10, {0, 10, 100}}, Case{60, 1, {600, 1, 10}},
                        Case{10, 10, {0, 10, 100}}}) {
    auto signal = flatSignal(c.seconds, 1);
    const auto g = geometryFor(signal.get(), 1000, 600, c.viewTime);
    EXPECT_EQ(g.scrollRange(), c.want) << c.seconds << " s signal, " << c.viewTime << " s view";
  }
  // Without a signal there is no length to scroll over.
  TLinearEcgGeometry detached;
  EXPECT_EQ(detached.scrollRange().maximum, 0);
}

// The argument is the seconds one label takes up. A label that fills its rung exactly still fits,
// so 5.0 stays at 5 while 1.01 already needs 5.
TEST(TLinearEcgGeometryTest, LabelStepIsTheSmallestRungThatFits) {
  for (auto [d, step] :
       {std::pair{0.2, 1}, {1.0, 1}, {1.01, 5}, {5.0, 5}, {9.9, 10}, {30.0, 30}, {30.01, 60}})
    EXPECT_EQ(TLinearEcgGeometry::labelStep(d), step) << d;
}

TEST(TLinearEcgGeometryTest, TimeLabelsSitOnTheirSecondsAndAreClockTexts) {
  auto signal = flatSignal(600, 1);
  auto g = geometryFor(signal.get(), 1000, 600, 10);
  g.startTime = 125.3;
  // (40 + 10) px of 1000 over 10 s: 0.5 s per label, 1 s steps from 125 (0.3 s left
  // of the picture) to 135.
  auto labels = g.timeLabels(40, 0.0);
  ASSERT_EQ(labels.size(), 11u);
  // 125 s lies 0.3 s left of the view, a hair under 30 px in floating point, which truncates to
  // -29; half the 40 px text is then taken off to centre it.
  EXPECT_EQ(labels.front(), (TLinearEcgGeometry::TimeLabel{-29 - 20, 125}));
  EXPECT_EQ(labels.back().seconds, 135);
  // Wider texts: 5 s steps from 125, then 10 s steps from 130.
  labels = g.timeLabels(240, 0.0);
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels.front().seconds, 125);
  // 550 px are 5.5 s, hence 10 s steps on multiples of ten. The text for 120 s would end 260 px
  // left of the picture, so 130 comes first.
  EXPECT_EQ(g.timeLabels(540, 0.0).front().seconds, 130);
  // With a recording start of 10:00:00 the labels tell the time of day.
  labels = g.timeLabels(40, 45000.0 + 10.0 / 24);
  EXPECT_EQ(TLinearEcgGeometry::clockText(labels.front().seconds), "10:02:05");
  EXPECT_EQ(TLinearEcgGeometry::clockText(125), "00:02:05");
  // Clock texts wrap at midnight, 86400 s, so a recording running into the next day stays within
  // 24 hours.
  EXPECT_EQ(TLinearEcgGeometry::clockText(86399 + 86400), "23:59:59");
  // A view left of the recording's start labels only the recording.
  g.startTime = -4;
  EXPECT_EQ(g.timeLabels(40, 0.0).front().seconds, 0);
}

TEST(TLinearEcgGeometryTest, StripsShareTheHeightAndAMillivoltSpansPxPerMvOverTheHeightUnit) {
  auto signal = flatSignal(60, 4);
  auto g = geometryFor(signal.get(), 1000, 600, 10);
  // Strips are numbered over the visible channels only, so after this strip 2 carries channel 3,
  // with its centre at 2 * 200 + 100.
  g.setVisibleChannel(1, false);
  EXPECT_EQ(g.visibleChannelCount(), 3);
  EXPECT_EQ(g.visibleChannels(), (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(g.stripHeight(), 200);
  EXPECT_EQ(g.stripCentre(0), 100);
  EXPECT_EQ(g.stripCentre(2), 500);
  // One millivolt is 204.8 steps of a 10-bit range of 5 mV.
  const int oneMv = 205;
  // Rows are whole pixels and 205 is itself rounded from 204.8, hence the tolerance of one row.
  EXPECT_NEAR(g.stripCentre(0) - g.sampleRow(g.stripCentre(0), oneMv), 40, 1);
  // The height unit divides the scale: half a unit doubles a millivolt from 40 to 80 px.
  g.heightUnit = 0.5;  // 20 mm/mV
  EXPECT_NEAR(g.stripCentre(0) - g.sampleRow(g.stripCentre(0), oneMv), 80, 1);
  g.setVisibleChannel(15, true);  // beyond the signal's channels: no strip
  EXPECT_EQ(g.visibleChannelCount(), 3);
}

// The names used to move by 0.1 x trunc(0.4 x W / span) per millimetre of shift, which
// is not a millimetre of the traces at 12.5 or 50 mm/s.
TEST(TLinearEcgGeometryTest, LeadNamesFollowTheirTracesAtEveryPaperSpeed) {
  auto signal = flatSignal(60, 3);
  for (double unit : {0.5, 1.0, 2.0}) {
    auto g = geometryFor(signal.get(), 1000, 600, 10, unit);
    const int traceBefore = g.stripCentre(1), nameBefore = g.nameRow(1);
    g.verticalOffset = 2;
    EXPECT_EQ(g.stripCentre(1) - traceBefore, g.nameRow(1) - nameBefore) << "width unit " << unit;
    // Two millimetres are 0.2 mV at 10 mm/mV, here 8 px at every paper speed.
    EXPECT_EQ(g.nameRow(1) - nameBefore, static_cast<int>(g.pxPerMv() * 0.2)) << "width unit " << unit;
  }
}

TEST(TLinearEcgGeometryTest, BeatColumnsAreClippedToTheView) {
  auto signal = flatSignal(60, 1);
  auto g = geometryFor(signal.get(), 1000, 600, 10);
  g.startTime = 20;
  using Columns = std::pair<int, int>;
  EXPECT_EQ(g.beatColumns(21.0, 0.1), (Columns{100, 110}));
  EXPECT_EQ(g.beatColumns(19.95, 0.1), (Columns{0, 5}));
  EXPECT_EQ(g.beatColumns(29.5, 1.0), (Columns{950, 1000}));
  EXPECT_EQ(g.beatColumns(19.0, 1.0), (Columns{0, 0}));
  EXPECT_EQ(g.beatColumns(30.0, 0.1), (Columns{0, 0}));
  EXPECT_DOUBLE_EQ(g.timeAt(250, 1000), 22.5);
}

// The readings used to carry +0.5 (1000.50 ms., 1.50 mV. for 1000 ms and 1 mV).
TEST(TLinearEcgGeometryTest, CaliperReadsWithoutBias) {
  auto signal = flatSignal(60, 1);
  auto g = geometryFor(signal.get(), 1000, 600, 10);  // 100 px/s, 40 px/mV
  EXPECT_DOUBLE_EQ(g.caliperMilliseconds(100), 1000.0);
  // Dragging backwards gives the same reading: the sign of the distance is dropped.
  EXPECT_DOUBLE_EQ(g.caliperMilliseconds(-40), 400.0);
  EXPECT_DOUBLE_EQ(g.caliperMillivolts(40), 1.0);
  g.heightUnit = 0.5;
  // At height unit 0.5 a millivolt is 80 px, so 40 px are half of one.
  EXPECT_DOUBLE_EQ(g.caliperMillivolts(-40), 0.5);
  g.setWidthUnit(2);  // 50 px/s; a millimetre keeps its pixels
  EXPECT_DOUBLE_EQ(g.caliperMilliseconds(100), 2000.0);
  EXPECT_DOUBLE_EQ(g.caliperMillivolts(40), 0.5);
}

// The caliper divided by 0.4 px/s x 1 s untruncated, the trace by the truncated pixels per
// millivolt: a 1 mV deflection read 0.98 mV at 1020 px.
TEST(TLinearEcgGeometryTest, CaliperReadsTheTracesOwnMillivolt) {
  auto signal = flatSignal(60, 1);  // 204.8 steps a millivolt
  // A range of widths is needed because the pixels per millivolt are truncated: 1020 px give 40.8,
  // drawn as 40. Trace and caliper must use the same whole number at each width.
  for (int width = 1000; width < 1100; ++width) {
    const auto g = geometryFor(signal.get(), width, 600, 10);
    const int deflection = g.sampleRow(300, 0) - g.sampleRow(300, 205);
    // One row of error would be about 0.025 mV, so this tolerance accepts only an exact match in
    // pixels.
    EXPECT_NEAR(g.caliperMillivolts(deflection), 1.0, 0.005) << width << " px";
  }
}

// Visibility is kept for channels 0 to 15. Setting one outside is dropped and reading it gives
// false, and the checks after the loop confirm that the rest of the geometry is unchanged.
TEST(TLinearEcgGeometryTest, ChannelsOutsideTheSixteenAreIgnored) {
  auto signal = flatSignal(60, 3);
  auto g = geometryFor(signal.get(), 1000, 600, 10);
  for (int channel : {-1, 16, 17}) {
    g.setVisibleChannel(channel, true);
    EXPECT_FALSE(g.getVisibleChannel(channel)) << channel;
  }
  EXPECT_EQ(g.height(), 600);
  EXPECT_EQ(g.visibleChannelCount(), 3);
}

// The colour depends on rr - meanRr and has red in its low byte. 0.25 s early gives 16510, which
// is 0x407E: red 126 and green 64, about halfway. From 0.5 s early it stays at full red, 254, and
// a beat on time or late stays at dark green, 32512.
TEST(TLinearEcgGeometryTest, PrematurityRunsFromDarkGreenToRed) {
  struct Case {
    double rr, meanRr;
    long color;
  };
  for (const Case& c : {Case{0.55, 0.8, 16510}, Case{0.2, 0.8, 254}, Case{0.3, 0.8, 254},
                        Case{1.1, 0.8, 32512}, Case{0.8, 0.8, 32512}})
    EXPECT_EQ(TLinearEcgGeometry::prematurityColor(c.rr, c.meanRr), c.color) << c.rr << " - " << c.meanRr;
  // Zero and negative intervals both mean that the beat has no RR.
  for (auto [rr, has] : {std::pair{-1.0, false}, {0.0, false}, {0.8, true}})
    EXPECT_EQ(TLinearEcgGeometry::hasRR(rr), has) << rr;
}

// The limit is inclusive: 1500 px over 10 s are exactly 150 px/s, and 1499 px give 149.9.
TEST(TLinearEcgGeometryTest, DetailFromOneHundredFiftyPixelsPerSecond) {
  auto signal = flatSignal(60, 1);
  EXPECT_TRUE(geometryFor(signal.get(), 1500, 600, 10).detailMode());
  EXPECT_FALSE(geometryFor(signal.get(), 1499, 600, 10).detailMode());
}

// The control is first raised to 40 px each way and then 20 rows go to the scroll bar, so 30 x 30
// leaves a 40 x 20 picture and 800 x 420 leaves 800 x 400.
TEST(TLinearEcgGeometryTest, ControlSizeKeepsAtLeastFortyPixelsAndTheScrollBarRows) {
  TLinearEcgGeometry g;
  g.setControlSize(30, 30);
  EXPECT_EQ(g.width(), 40);
  EXPECT_EQ(g.height(), 20);
  g.setControlSize(800, 420);
  EXPECT_EQ(g.width(), 800);
  EXPECT_EQ(g.height(), 400);
}

}  // namespace
