// Signal strip and ECG views: what setSignal copies, the two layouts, and views with
// fewer leads than their layout has rows.
#include <gtest/gtest.h>

#include <cmath>

#include "StripFixtures.h"
#include "SyntheticEcg.h"
#include "TfrEcgView.h"
#include "TfrSignalView.h"
#include "ViewFixtures.h"

namespace {

constexpr QRgb black = qRgb(0, 0, 0);

// A 1 Hz square wave of +-1 mV on the leads in `wavy`, flat elsewhere.
auto squareOn(std::vector<int> wavy) {
  return [wavy](double t, int c) {
    if (std::find(wavy.begin(), wavy.end(), c) == wavy.end()) return 0.0;
    return std::fmod(t, 1.0) < 0.5 ? 1.0 : -1.0;
  };
}

std::vector<bool> allLeads(int n) {
  return std::vector<bool>(n, true);
}

// The longest vertical run of black pixels in the band: a square wave's edges, where
// the dotted grid and the text have none.
int longestRun(const QImage& image, QRect band) {
  int longest = 0;
  for (int x = band.left(); x <= band.right(); ++x)
    for (int y = band.top(), run = 0; y <= band.bottom(); ++y) {
      run = image.pixel(x, y) == black ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  return longest;
}

TEST(SignalView, StripLengthBelowATenthOfASecondIsIgnored) {
  TfrSignalView view;
  for (const auto& [given, kept] : {std::pair{0.05, 10.0}, {0.1, 0.1}, {-3.0, 0.1}, {7.5, 7.5}}) {
    view.setStripLength(given);
    EXPECT_DOUBLE_EQ(view.stripLength, kept) << given;
  }
}

TEST(SignalView, SetSignalCopiesTheFlaggedLeadsAndTheValidBeatsOfTheStrip) {
  auto signal = makeSignal(10, 3, [](double t, int c) { return c == 2 ? 1.0 : t; });
  MemoryBeatList beats;
  addRegularBeats(beats, signal.get(), 10);  // at 0.5, 1.3, 2.1, 2.9, ...
  beats.beats[2].valid = false;
  TfrSignalView view;
  view.setStripLength(2.0);
  view.setStripStart(1.0);
  view.setSignal(signal.get(), &beats, {true, false, true});
  signal.reset();
  ASSERT_EQ(view.leadCount(), 2);
  EXPECT_EQ(view.leadNames, (std::vector<std::string>{"I", "III"}));
  EXPECT_EQ(view.samplesPerLead(), 500);
  EXPECT_EQ(view.samples[0][0], 205);  // 1.0 s as 1/204.8 mV steps
  EXPECT_EQ(view.samples[1][499], 205);
  EXPECT_EQ(view.samplingRate, 250);
  EXPECT_EQ(view.resolution, 10);
  EXPECT_DOUBLE_EQ(view.rangeMaximum, 2.5);
  ASSERT_EQ(view.marks.size(), 2u);  // 1.3 and 2.9; 2.1 is not valid
  EXPECT_NEAR(view.marks[0].time, 1.35, 1e-9);
  EXPECT_DOUBLE_EQ(view.marks[1].rr, 0.8);
  view.setSignal(nullptr, nullptr, {});
  EXPECT_EQ(view.leadCount(), 0);
}

// The strip's rate leaves out what the live rate leaves out: here a detection 0.2 s after
// a beat of a 75 bpm rhythm.
TEST(SignalView, TheStripRateCountsTheBeatsAsTheLiveRateDoes) {
  struct RateText : TfrSignalView {
    using StripViewBase::heartRateText;
  };
  auto signal = flatSignal(20, 2);
  MemoryBeatList beats;
  const auto add = [&](double t, double rr) {
    TBeat beat(beats.getCount(), signal.get());
    beat.time = t;
    beat.duration = 0.1;
    beat.setGlobalValue(TBeat::rrInterval, rr);
    for (int c = 0; c < 2; ++c) beat.setMeasure(c, TBeat::fiducialTime, t + 0.05);
    beats.addBeat(beat);
  };
  for (int k = 0; k < 25; ++k) {
    add(0.5 + 0.8 * k, k == 19 ? 0.6 : 0.8);
    if (k == 18) add(0.5 + 0.8 * k + 0.2, 0.2);
  }
  RateText view;
  view.setStripStart(10.0);
  view.setStripLength(10.0);
  view.setSignal(signal.get(), &beats, {true, true});
  EXPECT_EQ(view.marks.size(), 14u);
  EXPECT_EQ(view.heartRateText(), "75 lpm");
}

// Noise over the strip: no beat in (gapFrom, gapTo), the first after it without an RR, or
// `rejected` detections the detector rejected after each beat. No RR is counted across a
// gap, and a strip mostly of noise, or with more rejected detections than beats, prints no
// rate.
TEST(SignalView, TheStripRateCountsNoRRAcrossNoiseAndNoneWhenMostlyNoise) {
  struct RateText : TfrSignalView {
    using StripViewBase::heartRateText;
  };
  struct Case {
    double gapFrom, gapTo;
    int rejected;
    const char* text;
  };
  const Case cases[] = {{12.0, 14.5, 0, "75 lpm"},
                        {11.0, 17.5, 0, ""},
                        {14.0, 21.0, 0, ""},
                        {0.0, 0.0, 1, "75 lpm"},
                        {0.0, 0.0, 2, ""}};
  for (const Case& c : cases) {
    auto signal = flatSignal(22, 2);
    MemoryBeatList beats;
    const auto add = [&](double t, double rr, bool valid) {
      TBeat beat(beats.getCount(), signal.get());
      beat.time = t;
      beat.duration = 0.1;
      beat.valid = valid;
      beat.setGlobalValue(TBeat::rrInterval, rr);
      for (int lead = 0; lead < 2; ++lead) beat.setMeasure(lead, TBeat::fiducialTime, t + 0.05);
      beats.addBeat(beat);
    };
    for (int k = 0; k < 27; ++k) {
      const double t = 0.5 + 0.8 * k;
      if (t > c.gapFrom && t < c.gapTo) continue;
      const bool afterGap = t - 0.8 > c.gapFrom && t - 0.8 < c.gapTo;
      add(t, afterGap ? 0.0 : 0.8, true);
      for (int r = 1; r <= c.rejected; ++r) add(t + 0.2 + 0.2 * r, 0.2 + 0.2 * r, false);  // past the QT
    }
    RateText view;
    view.setStripStart(10.0);
    view.setStripLength(10.0);
    view.setSignal(signal.get(), &beats, {true, true});
    EXPECT_EQ(view.heartRateText(), c.text) << c.gapFrom << " " << c.rejected;
  }
}

// QRS complexes every 0.6 s, of which the beat file holds every one, or every third with no
// rejected detection between (noise hid the others from the detector): the QRS complexes no
// detection marked are places where beats hide, as for the live rate, and the strip prints none.
// Detections rejected between the beats of quiet leads (P or T waves seen plainly) are none.
TEST(SignalView, TheStripRateIsNoneWhereQrsComplexesLieUnmarked) {
  struct RateText : TfrSignalView {
    using StripViewBase::heartRateText;
  };
  SyntheticEcg::Options every;
  every.rr = 0.6;
  const SyntheticEcg ecg(2, every);
  auto signal = makeSignal(22, 2, [&ecg](double t, int c) { return ecg.millivolts(c, t); });
  struct Case {
    int step;      // every `step`th QRS in the beat file
    int rejected;  // detections rejected after each, past the QT
    const char* text;
  };
  for (const Case& c : {Case{1, 0, "100 lpm"}, Case{3, 0, ""}, Case{1, 2, "100 lpm"}}) {
    MemoryBeatList beats;
    const auto add = [&](double t, double rr, bool valid) {
      TBeat beat(beats.getCount(), signal.get());
      beat.time = t - 0.05;
      beat.duration = 0.1;
      beat.valid = valid;
      beat.setGlobalValue(TBeat::rrInterval, rr);
      for (int lead = 0; lead < 2; ++lead) beat.setMeasure(lead, TBeat::fiducialTime, t);
      beats.addBeat(beat);
    };
    for (long k = 0; ecg.beatTime(k) < 21.5; k += c.step) {
      add(ecg.beatTime(k), k == 0 ? 0.0 : 0.6 * c.step, true);
      for (int r = 1; r <= c.rejected; ++r) add(ecg.beatTime(k) + 0.25 + 0.1 * r, 0.25 + 0.1 * r, false);
    }
    RateText view;
    view.setStripStart(10.0);
    view.setStripLength(10.0);
    view.setSignal(signal.get(), &beats, {true, true});
    EXPECT_EQ(view.heartRateText(), c.text) << c.step << " " << c.rejected;
  }
}

TEST(SignalView, ALeadlessViewDrawsPaperAndMarksButNoTraces) {
  for (const unsigned char two : {0, 1}) {
    auto signal = flatSignal(10, 2);
    MemoryBeatList beats;
    addRegularBeats(beats, signal.get(), 10);
    TfrSignalView view;
    place(view, 0, 0, 900, 360);  // 250 x 100 mm: 25 mm/s over 10 s
    view.twoColumns = two;
    view.setSignal(signal.get(), &beats, {false, false});
    const QImage image = drawOnPage(view, 900, 360, 1.0);
    EXPECT_GT(inkIn(image, image.rect()), 0);
    // No trace: no row of black running across the middle of the strip.
    int longest = 0;
    for (int y = 30; y < 330; ++y) longest = std::max(longest, colorIn(image, QRect(100, y, 700, 1), black));
    EXPECT_LT(longest, 400) << int(two);
  }
}

TEST(SignalView, TwoColumnsSplitTheLeadsAndShowTheFirstHalfTwice) {
  auto signal = makeSignal(10, 13, squareOn({7}));
  TfrSignalView view;
  place(view, 0, 0, 900, 700);
  view.twoColumns = 1;
  view.setSignal(signal.get(), nullptr, allLeads(13));
  const QImage image = drawOnPage(view, 900, 700, 1.0);
  // Lead 7 heads the right column, its 2 mV steps 72 px high at 10 mm/mV; lead 0, flat,
  // heads the left one.
  const int rowHeight = (700 / 14) * 2 + 2;
  EXPECT_GE(longestRun(image, QRect(500, 0, 300, rowHeight)), 70);
  EXPECT_LT(longestRun(image, QRect(60, 0, 300, rowHeight)), 20);
}

// RR times stand beside their marks (labels 20 px wide, marks 6 px, a row of 0..200 px),
// neither reaching the next mark, the time before nor the row's end: a time goes after its
// mark, else before it, else it is left out ("0.760.24" printed two times running into a
// mark and each other).
TEST(SignalView, RRTimesNeitherCollideNorPassTheRowEnd) {
  struct Case {
    std::vector<int> marks;
    bool centred;
    std::vector<int> places;
  };
  const Case cases[] = {{{10, 100}, false, {14, 104}},  {{40, 60}, false, {16, 64}},
                        {{10, 25}, false, {-1, 29}},    {{10, 190}, false, {14, 166}},
                        {{150, 190}, false, {154, -1}}, {{50, 60, 120}, true, {40, -1, 110}}};
  for (const Case& c : cases)
    EXPECT_EQ(TfrSignalView::labelPlaces(c.marks, std::vector<int>(c.marks.size(), 20), c.centred, 0, 200, 3),
              c.places)
        << c.marks.back();
}

// A column's trace shows tracedSeconds of its strip: a spike at its last sample is drawn,
// one at the next sample is not (strips that far apart leave no sample out).
TEST(SignalView, TheTraceShowsTracedSeconds) {
  const auto spikeAt = [](long k) {
    return [k](double t, int) { return std::lround(t * 250) == k ? 2.4 : 0.0; };
  };
  for (const unsigned char two : {0, 1}) {
    TfrSignalView view;
    place(view, 0, 0, 900, 360);
    view.twoColumns = two;
    view.setStripLength(7.5);
    const long traced = std::lround(TfrSignalView::tracedSeconds(*flatSignal(8, 1), 7.5, two) * 250);
    for (const auto& [k, drawn] : {std::pair{traced - 1, true}, {traced, false}}) {
      auto signal = makeSignal(8, 1, spikeAt(k));
      view.setSignal(signal.get(), nullptr, {true});
      const QImage image = drawOnPage(view, 900, 360, 1.0);
      // The 2.4 mV spike is 115 px high at 48 px/mV, the calibration pulse 96 px.
      EXPECT_EQ(longestRun(image, QRect(0, 0, two ? 440 : 900, 360)) > 105, drawn) << int(two) << " " << k;
    }
  }
}

TEST(EcgView, OneLeadInTwoColumnsGetsARowAndNoLeadNone) {
  auto signal = makeSignal(10, 1, squareOn({0}));
  TfrEcgView view;
  place(view, 0, 0, 900, 360);
  view.showGrid = view.showTimeScale = view.showCalibration = 0;
  view.setSignal(signal.get(), nullptr, {true});
  const QImage one = drawOnPage(view, 900, 360, 1.0);
  EXPECT_GE(longestRun(one, QRect(100, 0, 300, 360)), 36);  // 2 mV at 5 mm/mV
  EXPECT_EQ(colorIn(one, QRect(460, 0, 440, 360), black), 0);
  view.setSignal(signal.get(), nullptr, {false});
  const QImage none = drawOnPage(view, 900, 360, 1.0);
  EXPECT_EQ(colorIn(none, none.rect(), black), 0);
}

TEST(EcgView, TwelveLeadsInTwoColumnsEachShowingTheWholeStrip) {
  auto signal = makeSignal(10, 12, squareOn({6}));
  TfrEcgView view;
  place(view, 0, 0, 900, 720);
  view.showGrid = view.showTimeScale = view.showCalibration = 0;
  view.setSignal(signal.get(), nullptr, allLeads(12));
  const QImage image = drawOnPage(view, 900, 720, 1.0);
  // Lead 6 heads the right column; lead 0, flat, the left one.
  EXPECT_GE(longestRun(image, QRect(550, 0, 300, 120)), 36);
  EXPECT_LT(longestRun(image, QRect(100, 0, 300, 120)), 20);
  // The first 10 samples are not drawn: the trace of the flat lead 1 starts 10 steps in.
  const double step = 450.0 / 2500;
  const int baseline = 120 + 60;
  int first = 450;
  for (int x = 0; x < 450; ++x)
    if (colorIn(image, QRect(x, baseline - 1, 1, 3), black)) {
      first = x;
      break;
    }
  EXPECT_EQ(first, static_cast<int>(10 * step));
}

}  // namespace
