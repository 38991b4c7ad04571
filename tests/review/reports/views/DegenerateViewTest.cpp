// Views drawn with no data, at degenerate sizes, or with fields that only a copy of
// another view can bring (a strip of 0 s, no rows, a beat without a rate): each draws at
// most its background, grid or axes, and never fails.
#include <gtest/gtest.h>

#include <functional>

#include "ReportViews.h"
#include "StripFixtures.h"
#include "TfrEcgView.h"
#include "TfrFullDisclosureView.h"
#include "TfrObjectRegistry.h"
#include "TfrSignalView.h"
#include "TfrSingleBeatView.h"
#include "ViewFixtures.h"

namespace {

void drawEverywhere(TfrCustomGraphicView& view) {
  for (const QSize size : {QSize(0, 0), QSize(1, 1), QSize(3, 200), QSize(600, 400)}) {
    place(view, 5, 5, size.width(), size.height());
    drawOnPage(view, 620, 420, 1.0);
    drawOnPage(view, 620, 420, 0.01);
    if (!size.isEmpty()) drawBitmap(view, 50, 20);
  }
}

TEST(DegenerateViews, FreshViewsOfEveryClassDrawAtAnySize) {
  registerReportViews();
  for (const char* name :
       {"TfrTrendView", "TfrMinMaxTrendView", "TfrHistogramView", "TfrPlotView", "TfrPlot3DView",
        "TfrSignalView", "TfrFullDisclosureView", "TfrSingleBeatView", "TfrEcgView"}) {
    SCOPED_TRACE(name);
    auto view = frCreateObject(gtAddIn, name);
    drawEverywhere(dynamic_cast<TfrCustomGraphicView&>(*view));
  }
}

TEST(DegenerateViews, FieldsOutsideTheSettersDrawWithoutFailing) {
  auto signal = makeSignal(20, 3, [](double t, int) { return std::sin(t * 7); });
  MemoryBeatList beats;
  addRegularBeats(beats, signal.get(), 20);
  const std::vector<std::function<std::unique_ptr<TfrCustomGraphicView>()>> cases = {
      [&] {
        auto strip = std::make_unique<TfrSignalView>();
        strip->setSignal(signal.get(), &beats, {true, true, true});
        strip->stripLength = 0;
        return strip;
      },
      [&] {
        auto strip = std::make_unique<TfrSignalView>();
        strip->twoColumns = 1;
        strip->setStripLength(0.1);  // fewer samples than the pulse takes
        strip->setSignal(signal.get(), &beats, {true});
        strip->resolution = 99;
        return strip;
      },
      [&] {
        auto ecg = std::make_unique<TfrEcgView>();
        ecg->setStripLength(0.1);  // 25 samples: hardly more than the 10 left out
        ecg->setSignal(signal.get(), nullptr, {true, true, true});
        ecg->amplitudeScale = 0;
        return ecg;
      },
      [&] {
        auto page = std::make_unique<TfrFullDisclosureView>();
        page->setSignal(signal.get(), 0);
        page->rowCount = 0;
        return page;
      },
      [&] {
        auto page = std::make_unique<TfrFullDisclosureView>();
        page->setRowCount(3);
        page->setRowLength(10);
        page->setStartTime(15);  // mostly past the end of the recording
        page->setSignal(signal.get(), 2);
        page->gain = 1e9;
        return page;
      },
      [&] {
        auto beat = std::make_unique<TfrSingleBeatView>();
        const std::vector<double> samples(200, 100.0);
        beat->setBeat(samples.data(), 200, 0, 10, -2.5, 2.5, 0);
        return beat;
      },
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    drawEverywhere(*cases[i]());
  }
}

}  // namespace
