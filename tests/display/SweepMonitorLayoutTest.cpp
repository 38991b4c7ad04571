/*
 * Checks a sweep monitor's layout by its numbers alone, with no widget or painting. Each test
 * fills a MonitorSignal with samples, hands settings to a SweepMonitorLayout, calls refresh on the
 * signal and then reads pages, strips, column spans or marks. Settings go in before the refresh
 * that uses them. Most tests lay out once through a helper; the refresh test keeps one layout
 * alive over many hand-overs and compares it with a layout built afresh.
 */
#include "SweepMonitorLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MonitorSignal.h"

namespace {

using Mode = SweepMonitorLayout::Mode;

// A wave of about 126 samples, half a second at 250 Hz. Its 200 counts are 0.78 mV, well inside
// the 10-bit range of 512 either way.
short sine(int i) {
  return static_cast<short>(200 * std::sin(i * 0.05));
}

SweepMonitorSettings sized(int width, int height, double viewTime) {
  SweepMonitorSettings settings;
  settings.width = width;
  settings.height = height;
  settings.viewTime = viewTime;
  return settings;
}

// Settings must be in place before refresh, which computes the strips from them.
SweepMonitorLayout laidOut(const SweepMonitorSettings& settings, MonitorSignal& signal) {
  SweepMonitorLayout layout;
  layout.setSettings(settings);
  layout.refresh(&signal);
  return layout;
}

// The comparison is strict: 3.2 s at 250 Hz is 800 samples, still compressed on 800 columns and
// expanded from 801.
TEST(SweepMonitorLayout, DrawsExpandedOnlyWithFewerSamplesThanColumns) {
  const struct {
    int width;
    double viewTime;
    int samplesPerView;
    Mode mode;
  } cases[] = {{800, 5, 1250, Mode::compressed},
               {1300, 5, 1250, Mode::expanded},
               {800, 3.2, 800, Mode::compressed},
               {801, 3.2, 800, Mode::expanded}};
  MonitorSignal signal;
  // Far less than a page on purpose: samplesPerView follows from the view time and the rate, not
  // from how much has been recorded.
  signal.add(100, sine);
  for (const auto& c : cases) {
    const SweepMonitorLayout layout = laidOut(sized(c.width, 300, c.viewTime), signal);
    EXPECT_EQ(layout.samplesPerView(), c.samplesPerView) << c.width << " px, " << c.viewTime << " s";
    EXPECT_EQ(layout.mode(), c.mode) << c.width << " px, " << c.viewTime << " s";
  }
}

// The sweep stands at the column of the last sample, (samples - 1 - pageStart) * width / 1250 in
// whole numbers. With 3000 samples that is 499 * 1000 / 1250 = 399. A page that has just filled
// already starts the next one, so the last sample is at -1 there: truncation gives 0 on 1000 px,
// -1 on 1250 and -2 on 2500.
TEST(SweepMonitorLayout, PagesAndSweepColumn) {
  // 5 s pages of 1250 samples.
  const struct {
    int samples, width, pageStart, sweepX;
  } cases[] = {
      {0, 1000, 0, 0},        {1, 1000, 0, 0},        {1250, 1000, 1250, 0},   {1250, 1250, 1250, -1},
      {1250, 2500, 1250, -2}, {1300, 1000, 1250, 39}, {3000, 1000, 2500, 399},
  };
  for (const auto& c : cases) {
    MonitorSignal signal;
    signal.add(c.samples, sine);
    const SweepMonitorLayout layout = laidOut(sized(c.width, 300, 5), signal);
    EXPECT_EQ(layout.pageStart(), c.pageStart) << c.samples << " samples on " << c.width << " px";
    EXPECT_EQ(layout.sweepX(), c.sweepX) << c.samples << " samples on " << c.width << " px";
  }
}

TEST(SweepMonitorLayout, StripsAndScale) {
  MonitorSignal signal(13);
  signal.add(10, [](int) { return 0; });
  SweepMonitorSettings settings = sized(1000, 400, 5);  // 40 px squares: 1 mV is 80 px
  settings.visible.fill(false);
  settings.visible[0] = settings.visible[2] = settings.visible[5] = true;
  settings.visible[14] = true;  // beyond the signal's channels: no strip
  SweepMonitorLayout layout = laidOut(settings, signal);
  ASSERT_EQ(layout.strips().size(), 3u);
  EXPECT_EQ(layout.stripHeight(), 133);
  // Strips are packed, so a strip's index is not its channel: hiding channel 1 makes channel 2 the
  // second strip.
  EXPECT_EQ(layout.strips()[1].channel, 2);
  // 400 / 3 gives strips of 133 rows, with the baseline at half of that, 66.
  EXPECT_EQ(layout.strips()[0].baseline, 66);
  EXPECT_EQ(layout.strips()[2].baseline, 66 + 2 * 133);
  // Rows grow downwards, so a positive voltage lies above the baseline.
  EXPECT_EQ(layout.rowOf(66, 256), 66 - 80);
  EXPECT_EQ(layout.rowOf(66, -256), 66 + 80);
  // A 5 mm square is 40 px, so a millimetre is 8 px and the baseline goes from 66 to 74.
  settings.verticalOffset = 1;  // one millimetre down
  settings.heightUnit = 2;      // 5 mm/mV
  layout = laidOut(settings, signal);
  EXPECT_EQ(layout.strips()[0].baseline, 74);
  EXPECT_EQ(layout.rowOf(74, 256), 74 - 40);
  // With no lead shown there is nothing to share the height among; the layout must still come
  // back, without strips.
  settings.visible.fill(false);
  EXPECT_TRUE(laidOut(settings, signal).strips().empty());
}

// Every column of every strip holds rows, and each run meets its neighbour's.
void expectUnbrokenTraces(const SweepMonitorLayout& layout) {
  for (const auto& strip : layout.strips())
    for (size_t x = 0; x < strip.columns.size(); ++x) {
      // Has to come before the comparison with the neighbour, as an empty span has no rows to
      // compare. A failed ASSERT leaves this helper only, and the calling test runs on.
      ASSERT_FALSE(strip.columns[x].empty()) << "column " << x;
      if (x == 0) continue;
      const auto& a = strip.columns[x - 1];
      const auto& b = strip.columns[x];
      // Spans include both end rows, so the 1 accepts runs that touch without overlapping.
      EXPECT_TRUE(a.top <= b.bottom + 1 && b.top <= a.bottom + 1) << "columns " << x - 1 << " and " << x;
    }
}

TEST(SweepMonitorLayout, CurrentPageLeftOfTheSweepPreviousPageRight) {
  // Page 0 at +200 counts, page 1 at -200 counts up to 2 s.
  MonitorSignal signal(1);
  signal.add(1250, [](int) { return 200; });
  signal.add(500, [](int) { return -200; });
  // 1250 samples a page make 800 px compressed and 1300 px expanded, so both drawing modes are
  // covered.
  for (const int width : {800, 1300}) {
    for (const bool cubic : {false, true}) {
      SweepMonitorSettings settings = sized(width, 300, 5);
      settings.cubic = cubic;
      const SweepMonitorLayout layout = laidOut(settings, signal);
      const auto& strip = layout.strips().at(0);
      const int high = layout.rowOf(strip.baseline, 200);
      const int low = layout.rowOf(strip.baseline, -200);
      const int sweep = layout.sweepX();
      // The last of the 500 new samples has index 499 on its page: column 319 of 800 or 518 of
      // 1300.
      EXPECT_EQ(sweep, 499 * width / 1250);
      EXPECT_EQ(strip.columns[sweep / 2], (SweepMonitorLayout::Span{low, low})) << width;
      // The interpolated drawing shows the current page alone: samples not yet taken lie
      // on the baseline.
      const int right = cubic && layout.mode() == Mode::expanded ? strip.baseline : high;
      // Halfway between the sweep and the right edge, well clear of the step where the two pages
      // meet.
      EXPECT_EQ(strip.columns[(sweep + width) / 2], (SweepMonitorLayout::Span{right, right})) << width;
      expectUnbrokenTraces(layout);
    }
  }
}

// 700 samples leave the rest of the first page without data and with no earlier page to show
// there; those columns must lie on the baseline too, not stay empty.
TEST(SweepMonitorLayout, EmptyOrFlatChannelsLieOnTheBaseline) {
  for (const int samples : {0, 700}) {
    MonitorSignal signal(2);
    signal.add(samples, [](int) { return 0; });
    for (const int width : {800, 1300}) {
      const SweepMonitorLayout layout = laidOut(sized(width, 300, 5), signal);
      for (const auto& strip : layout.strips())
        for (const auto& span : strip.columns)
          ASSERT_EQ(span, (SweepMonitorLayout::Span{strip.baseline, strip.baseline}))
              << samples << "/" << width;
    }
  }
}

// Two things are held after each hand-over: the updated layout equals one computed from scratch,
// and a column that differs from its earlier state lies in a reported run. A caller that repaints
// just the reported runs would otherwise keep stale pixels.
TEST(SweepMonitorLayout, RefreshReportsOnlyTheColumnsNewSamplesChanged) {
  for (const int width : {800, 1920}) {
    for (const bool cubic : {false, true}) {
      MonitorSignal signal;
      signal.add(1600, sine);
      SweepMonitorSettings settings = sized(width, 400, 5);
      settings.cubic = cubic;
      SweepMonitorLayout layout;
      layout.setSettings(settings);
      const auto all = layout.refresh(&signal);
      ASSERT_EQ(all.size(), 1u);
      EXPECT_EQ(all[0].first, 0);
      EXPECT_EQ(all[0].last, width - 1);
      for (int handOver = 0; handOver < 120; ++handOver) {  // across the page change at 2500
        // A copy, taken before refresh changes the strips in place.
        const auto before = layout.strips();
        const int sweep = layout.sweepX();
        signal.add(10, sine);
        const auto runs = layout.refresh(&signal);
        const auto reported = [&](int x) {
          return std::ranges::any_of(runs, [x](const auto& run) { return x >= run.first && x <= run.last; });
        };
        SweepMonitorLayout fresh;
        fresh.setSettings(settings);
        fresh.refresh(&signal);
        ASSERT_EQ(fresh.strips().size(), before.size());
        for (size_t k = 0; k < before.size(); ++k)
          for (int x = 0; x < width; ++x) {
            ASSERT_EQ(layout.strips()[k].columns[x], fresh.strips()[k].columns[x]) << "column " << x;
            if (!reported(x)) {
              ASSERT_EQ(before[k].columns[x], fresh.strips()[k].columns[x])
                  << "column " << x << " changed unreported";
            }
          }
        if (cubic || layout.sweepX() < sweep) continue;  // page change or a whole interpolated page
        int columns = 0;
        for (const auto& run : runs) columns += run.last - run.first + 1;
        // Ten samples cover 6 columns of 800 or 15 of 1920; the 4 extra allow for the columns at
        // the edges of the change.
        EXPECT_LE(columns, 10 * width / 1250 + 4) << "hand-over " << handOver;
      }
    }
  }
}

// The threshold is inclusive: 250 samples on 1000 px are 4 px each and get marks, on 999 px they
// fall just short. Asking for marks in the settings is not enough.
TEST(SweepMonitorLayout, SampleMarksOnlyWhereASampleSpansFourPixels) {
  const struct {
    int width;
    double viewTime;
    bool marks;
  } cases[] = {{1300, 5, false}, {1000, 1, true}, {999, 1, false}, {800, 5, false}};
  MonitorSignal signal(1);
  signal.add(100, sine);
  for (const auto& c : cases) {
    SweepMonitorSettings settings = sized(c.width, 300, c.viewTime);
    settings.sampleMarks = true;
    const SweepMonitorLayout layout = laidOut(settings, signal);
    EXPECT_EQ(layout.showsSampleMarks(), c.marks) << c.width << " px, " << c.viewTime << " s";
    // There is a row for each sample place of the view, 250 here, although only 100 samples were
    // added.
    EXPECT_EQ(layout.strips()[0].markRows.size(), c.marks ? layout.samplesPerView() : 0u);
  }
}

TEST(SweepMonitorLayout, LeadNamesFollowTheTracesAtEveryPaperSpeed) {
  MonitorSignal signal(2);
  signal.add(10, sine);
  for (const double widthUnit : {0.5, 1.0, 2.0}) {
    SweepMonitorSettings settings = sized(1000, 400, 5);
    settings.widthUnit = widthUnit;
    // Laid out before the offset changes, as the reference for the shifts below. Comparing shifts
    // rather than rows keeps the test free of where a name stands within its strip.
    const SweepMonitorLayout still = laidOut(settings, signal);
    for (const double offset : {-2.0, 3.0, 10.0}) {
      settings.verticalOffset = offset;
      const SweepMonitorLayout moved = laidOut(settings, signal);
      for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(moved.strips()[k].baseline - still.strips()[k].baseline,
                  moved.nameRow(k) - still.nameRow(k))
            << widthUnit << " / " << offset;
      }
    }
  }
}

}  // namespace
