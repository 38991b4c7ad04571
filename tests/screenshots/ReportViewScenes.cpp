// The report graphic views over the stored studies, drawn as on a printed page at 150 dpi:
// the trend views with their value and time grids, an event strip at 25 mm/s and 10 mm/mV
// with calibration pulses, RR marks and heart rate, a full-disclosure page of 5 minutes,
// the averaged beats of one lead, and the resting ECG in one and two columns.
#include <QPainter>

#include <stdexcept>

#include "ClockTime.h"
#include "ReportUnits.h"
#include "Scene.h"
#include "SceneSupport.h"
#include "StartupLabels.h"
#include "TECGFilter.h"
#include "TErgoStudy.h"
#include "TRawFileBeatList.h"
#include "TRawFileSignal.h"
#include "TTrend.h"
#include "TVclErgoDatabase.h"
#include "TfrEcgView.h"
#include "TfrFullDisclosureView.h"
#include "TfrMinMaxTrendView.h"
#include "TfrSignalView.h"
#include "TfrSingleBeatView.h"
#include "TfrTrendView.h"

namespace {

// Sets the resolution of the whole page: page() turns it into the pixels-per-report-unit scale
// that sizes the image and every view on it.
constexpr double dpi = 150;
constexpr int margin = 18;  // report units around the views

// A white page holding the views, each framed and drawn at 150 dpi.
QImage page(int width, int height, const std::vector<TfrCustomGraphicView*>& views) {
  // One scale serves the image size, the views and the offset, so a layout given in report units
  // keeps its proportions if dpi changes.
  const double scale = report_units::pixelsPerUnit(dpi);
  QImage image(static_cast<int>((width + 2 * margin) * scale),
               static_cast<int>((height + 2 * margin) * scale), QImage::Format_RGB32);
  // A new QImage holds undefined pixels, so the white has to go on before anything is drawn.
  image.fill(Qt::white);
  QPainter painter(&image);
  for (TfrCustomGraphicView* view : views) {
    view->FrameTyp = frAll;
    view->ScaleX = view->ScaleY = scale;
    // The offset is in pixels, not report units. It moves each view in by the left and top margin,
    // so callers place views from 0,0.
    view->OffsX = view->OffsY = static_cast<int>(margin * scale);
    view->Draw(painter);
  }
  return image;
}

// Position and size are in report units, before the margin and scale that page() applies.
void place(TfrCustomGraphicView& view, int x, int y, int dx, int dy) {
  view.x = x;
  view.y = y;
  view.dx = dx;
  view.dy = dy;
}

// Gives null when the named result is not a TTrend, because the pointer form of dynamic_cast does
// not throw.
TTrend* trend(OpenedStudy& study, const std::string& name) {
  return dynamic_cast<TTrend*>(study->resultSet->getResult(name));
}

// Turns lead indexes into 16 flags: {0, 1, 12} sets flags 0, 1 and 12 and leaves the rest false.
// Indexes must lie in 0..15, as operator[] does not check them.
std::vector<bool> leadsOf(std::initializer_list<int> indexes) {
  std::vector<bool> leads(16, false);
  for (const int i : indexes) leads[i] = true;
  return leads;
}

QImage trendViews(const SceneContext& context) {
  OpenedStudy study(context.demo);
  // The trend views take times in days while the signal gives its duration in seconds. All four
  // views share this end, so their time axes cover the same span.
  const double end = daysFromSeconds(study->signal->getDuration());
  TfrTrendView bpm, mets, st;
  TfrMinMaxTrendView bp;
  place(bpm, 0, 0, 676, 180);
  place(bp, 0, 200, 676, 180);
  // The lower row is split in two: 330 + a gap of 16 + 330 fills the 676 units of the views above.
  place(mets, 0, 400, 330, 160);
  place(st, 346, 400, 330, 160);
  bpm.setTimeLimits(0, end);
  bpm.setValueLimits(0, 200);
  bpm.setScaleInterval(daysFromSeconds(60), 10);
  bpm.setNumberFormat("0");
  bpm.setData(0, trend(study, "BPM_TREND"));
  bp.setTimeLimits(0, end);
  bp.setValueLimits(0, 300);
  bp.setScaleInterval(daysFromSeconds(60), 50);
  bp.setNumberFormat("0");
  // This view takes two trends, diastolic first and systolic second.
  bp.setData(0, trend(study, "DIA_BP_TREND"), trend(study, "SYS_BP_TREND"));
  mets.setTimeLimits(0, end);
  mets.setValueLimits(0, 20);
  mets.setScaleInterval(daysFromSeconds(60), 5);
  mets.setNumberFormat("0.0");
  mets.setData(0, trend(study, "METS_TREND"));
  st.setTimeLimits(0, end);
  st.setValueLimits(-4, 4);
  // The time step here is 30 minutes against 1 minute in the other three views; the value step of
  // 0.5 divides -4..4 into 16 parts.
  st.setScaleInterval(daysFromSeconds(1800), 0.5);
  st.setData(0, trend(study, "STLEVEL_TREND(1)"));
  return page(676, 560, {&bpm, &bp, &mets, &st});
}

// A strip of the filtered recording from `start` over the view's width at 25 mm/s.
void fillStrip(StripViewBase& view, OpenedStudy& study, double start, const std::vector<bool>& leads,
               double millimetresPerSecond) {
  view.setDateTime(0);
  // Paper width divided by paper speed gives the seconds shown: 250 mm at 25 mm/s hold 10 s. The
  // view must already be placed, since dx is read here.
  view.setStripLength(report_units::unitsToMm(view.dx) / millimetresPerSecond);
  view.setStripStart(start);
  TECGFilter filter(study->signal);
  view.setSignal(filter.output, study->beatList, leads);
}

QImage eventStrip(const SceneContext& context) {
  OpenedStudy study(context.mitdb119);
  TfrSignalView view;
  place(view, 0, 0, 676, 420);
  fillStrip(view, study, 360, leadsOf({0, 1, 12}), 25);
  return page(676, 420, {&view});
}

QImage eventStripTwoColumns(const SceneContext& context) {
  OpenedStudy study(context.demo);
  TfrSignalView view;
  place(view, 0, 0, 676, 560);
  view.twoColumns = 1;
  std::vector<bool> leads(16, false);
  // Sets flags 0 to 11, the first twelve leads, and leaves 12 to 15 off.
  for (int lead = 0; lead < 12; ++lead) leads[lead] = true;
  fillStrip(view, study, 600, leads, 25);
  return page(676, 560, {&view});
}

QImage fullDisclosure(const SceneContext& context) {
  OpenedStudy study(context.mitdb119);
  TfrFullDisclosureView view;
  place(view, 0, 0, 676, 960);
  view.setDateTime(0);
  view.setStartTime(300);
  // 30 rows of 10 s make the 5 minutes of the page, here from second 300 to second 600.
  view.setRowCount(30);
  view.setRowLength(10);
  view.setGain(2.5);
  view.setSignal(study->signal, 0);
  return page(676, 960, {&view});
}

QImage averagedBeats(const SceneContext& context) {
  OpenedStudy study(context.demo);
  TSignal* recording = study->signal;
  // Samples in one averaged beat of 0.8 s. The averages are read with the recording's sample rate,
  // so the same conversion also finds where each beat starts.
  const int count = recording->timeToSample(0.8);
  // Sized once and not grown afterwards, so the pointers collected in `drawn` stay valid.
  std::vector<TfrSingleBeatView> views(6);
  std::vector<TfrCustomGraphicView*> drawn;
  for (int stage = 0; stage < 6; ++stage) {
    std::vector<double> beat(count);
    // The averaged beats lie 0.8 s apart: stage 0 starts at 0 s, stage 1 at 0.8 s and stage 5 at
    // 4.0 s.
    study->averages->getSamples(1, recording->timeToSample(stage * 0.8), count, beat.data());
    // A pitch of 112 leaves 4 units between beats 108 wide; the last ends at 5 * 112 + 108 = 668,
    // the page width.
    place(views[stage], stage * 112, 0, 108, 144);
    views[stage].setBeat(beat.data(), count, recording->getSampleRate(), study->averages->getResolution(),
                         recording->getMinimum(), recording->getMaximum(), 1.0);
    drawn.push_back(&views[stage]);
  }
  return page(668, 144, drawn);
}

QImage restingEcg(const SceneContext& context) {
  OpenedStudy study(context.demo);
  TfrEcgView card, rhythm;
  place(card, 0, 0, 1000, 540);
  place(rhythm, 0, 560, 1000, 130);
  card.showTimeScale = 0;
  card.showCalibration = 0;
  std::vector<bool> leads(16, true);
  leads[12] = false;
  card.setStripLength(report_units::unitsToMm(card.dx) / 50);
  card.setStripStart(300);
  {
    TECGFilter filter(study->signal);
    card.setSignal(filter.output, study->beatList, leads);
  }
  rhythm.oneColumn = 1;
  rhythm.showTimeScale = 0;
  rhythm.showGrid = 0;
  rhythm.showCalibration = 0;
  rhythm.setStripLength(report_units::unitsToMm(rhythm.dx) / 12.5);
  // Centres the rhythm strip on the card's time span. At a quarter of the speed and the same width
  // it holds four times the seconds: if the card showed 300 to 305 s, the strip would run 20 s
  // from 292.5 s, both centred on 302.5 s. Both strip lengths must be set before this line.
  rhythm.setStripStart(300 - (rhythm.stripLength - card.stripLength) * 0.5);
  {
    TECGFilter filter(study->signal);
    rhythm.setSignal(filter.output, study->beatList, leadsOf({1}));
  }
  return page(1000, 690, {&card, &rhythm});
}

// Constructing these objects at program start adds the scenes to the list; the studies are opened
// only when a scene is rendered.
const SceneRegistration trends("report-trend-views", trendViews);
const SceneRegistration strip("report-signal-strip", eventStrip);
const SceneRegistration stripTwo("report-signal-strip-two-columns", eventStripTwoColumns);
const SceneRegistration disclosure("report-full-disclosure", fullDisclosure);
const SceneRegistration beats("report-averaged-beats", averagedBeats);
const SceneRegistration ecg("report-ecg-view", restingEcg);

}  // namespace
