/*
 * Gives the report engine a way to create each of the program's graphic views from its class name,
 * through one factory per class.
 */
#include "ReportViews.h"

#include "TfrEcgView.h"
#include "TfrFullDisclosureView.h"
#include "TfrHistogramView.h"
#include "TfrMinMaxTrendView.h"
#include "TfrObjectRegistry.h"
#include "TfrPlot3DView.h"
#include "TfrPlotView.h"
#include "TfrSignalView.h"
#include "TfrSingleBeatView.h"
#include "TfrTrendView.h"

namespace {

// The factory captures nothing and makes a new view at each call, so View must be
// default-constructible.
template <typename View>
void registerView(const char* name) {
  frRegisterObject(name, [] { return std::make_unique<View>(); });
}

}  // namespace

void registerReportViews() {
  registerView<TfrTrendView>("TfrTrendView");
  registerView<TfrMinMaxTrendView>("TfrMinMaxTrendView");
  registerView<TfrHistogramView>("TfrHistogramView");
  registerView<TfrPlotView>("TfrPlotView");
  registerView<TfrPlot3DView>("TfrPlot3DView");
  registerView<TfrSignalView>("TfrSignalView");
  registerView<TfrFullDisclosureView>("TfrFullDisclosureView");
  registerView<TfrSingleBeatView>("TfrSingleBeatView");
  registerView<TfrEcgView>("TfrEcgView");
}
