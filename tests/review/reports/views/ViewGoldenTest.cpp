// Golden images of the report views at fixed sizes over a synthetic recording: each view
// drawn into a bitmap as the PDF export draws it. Regenerate with
// ONDRELIX_REGENERATE_GOLDEN=1 after a deliberate change of the drawing, and look at them.
#include <gtest/gtest.h>

#include <cmath>

#include "ClockTime.h"
#include "StripFixtures.h"
#include "SyntheticEcg.h"
#include "TfrEcgView.h"
#include "TfrFullDisclosureView.h"
#include "TfrMinMaxTrendView.h"
#include "TfrSignalView.h"
#include "TfrSingleBeatView.h"
#include "TfrTrendView.h"
#include "ViewFixtures.h"

namespace {

// 60 s of 13 leads with beats every 0.8 s.
struct Recording {
  // makeSignal hands the lambda (time, channel) while millivolts takes (channel, time), so the
  // arguments are swapped on the way through.
  Recording() {
    const SyntheticEcg ecg(13, SyntheticEcg::Options{});
    signal = makeSignal(60, 13, [&ecg](double t, int c) { return ecg.millivolts(c, t); });
    addRegularBeats(beats, signal.get(), 60);
  }
  // The views get raw pointers to the signal and the beats, so a test declares its Recording
  // before its view and the view is destroyed first.
  std::unique_ptr<TBufferedSignal<short>> signal;
  MemoryBeatList beats;
};

TEST(ViewGolden, HeartRateTrend) {
  TfrTrendView view;
  place(view, 0, 0, 676, 200);
  TTrend trend;
  // 181 points, one every 5 s. The base climbs from 80 to 150 and the sine adds at most 5 either
  // way, so the curve stays inside the value limits of 0 to 200.
  for (int s = 0; s <= 900; s += 5) trend.add(s, 80 + 70 * s / 900.0 + 5 * std::sin(s / 40.0));
  // Trend points are given in seconds but the time axis in days, hence the conversion of limits
  // and interval.
  view.setTimeLimits(0, daysFromSeconds(900));
  view.setValueLimits(0, 200);
  view.setScaleInterval(daysFromSeconds(60), 10);
  view.setNumberFormat("0");
  view.setData(0, &trend);
  expectViewGolden(drawBitmap(view, 676, 200), "trend-view");
}

TEST(ViewGolden, BloodPressureTrend) {
  TfrMinMaxTrendView view;
  place(view, 0, 0, 676, 200);
  // Both trends share the same five times, so each diastolic value has a systolic partner.
  const TTrend diastolic = trendOf({{60, 80}, {240, 82}, {420, 85}, {600, 90}, {780, 84}});
  const TTrend systolic = trendOf({{60, 120}, {240, 140}, {420, 165}, {600, 180}, {780, 140}});
  view.setTimeLimits(0, daysFromSeconds(900));
  view.setValueLimits(0, 300);
  view.setScaleInterval(daysFromSeconds(60), 50);
  view.setNumberFormat("0");
  view.setData(0, &diastolic, &systolic);
  expectViewGolden(drawBitmap(view, 676, 200), "min-max-trend-view");
}

TEST(ViewGolden, SignalStripInTwoColumns) {
  Recording recording;
  TfrSignalView view;
  place(view, 0, 0, 676, 400);
  view.twoColumns = 1;
  view.heartRateUnit = "bpm";           // as an English report prints it
  // At 3.6 units per millimetre the view is 676 / 3.6 = 187.8 mm wide, which is 7.51 s at 25 mm/s.
  view.setStripLength(676 / 3.6 / 25);  // 25 mm/s
  view.setStripStart(10);
  std::vector<bool> leads(13, false);
  for (const int lead : {0, 1, 6, 10}) leads[lead] = true;
  view.setSignal(recording.signal.get(), &recording.beats, leads);
  // The bitmap is larger than the view by 1 / 0.9: 676 / 0.9 = 751 and 400 / 0.9 = 444.
  expectViewGolden(drawBitmap(view, 751, 444), "signal-view-two-columns");  // 100 dpi
}

TEST(ViewGolden, FullDisclosurePage) {
  Recording recording;
  TfrFullDisclosureView view;
  place(view, 0, 0, 676, 500);
  view.setStartTime(0);
  // Six rows of 10 s cover the 60 s recording exactly.
  view.setRowCount(6);
  view.setRowLength(10);
  view.setSignal(recording.signal.get(), 1);
  expectViewGolden(drawBitmap(view, 676, 500), "full-disclosure-view");
}

TEST(ViewGolden, AveragedBeat) {
  const SyntheticEcg ecg(1, std::vector<SyntheticEcg::Beat>{{0.3, 1.0}});
  std::vector<double> beat(200);
  // 204.8 steps per millivolt is 1024 / 5, which matches the 10 bits and the range of -2.5 to 2.5
  // passed to setBeat. The 200 samples at 250 Hz last 0.8 s.
  for (int i = 0; i < 200; ++i) beat[i] = std::lround(ecg.millivolts(0, i / 250.0) * 204.8);
  TfrSingleBeatView view;
  place(view, 0, 0, 144, 144);
  view.setBeat(beat.data(), 200, 250, 10, -2.5, 2.5, 1.0);
  expectViewGolden(drawBitmap(view, 160, 160), "single-beat-view");
}

TEST(ViewGolden, TwelveLeadCard) {
  Recording recording;
  TfrEcgView view;
  place(view, 0, 0, 900, 540);
  view.showTimeScale = 1;
  view.heartRateUnit = "bpm";
  // 900 / 3.6 / 50 gives a strip of 5 s.
  view.setStripLength(900 / 3.6 / 50);
  view.setStripStart(5);
  std::vector<bool> leads(13, true);
  // Switching off the thirteenth channel leaves the twelve leads of the card.
  leads[12] = false;
  view.setSignal(recording.signal.get(), &recording.beats, leads);
  expectViewGolden(drawBitmap(view, 1000, 600), "ecg-view-two-columns");
}

}  // namespace
