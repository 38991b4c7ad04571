/*
 * Turns a proposed span of recording seconds into an event that the user confirms in a modal
 * dialog, then stores it, prints it or both. A caller builds the span with a static helper and
 * hands it to mark, which fills the dialog in days, reads the edited fields back and returns to
 * seconds. Storing comes before printing, so a failed print leaves the event saved.
 */
#include "TSessionEventMarker.h"

#include <algorithm>

#include "ModalResult.h"
#include "TErgoEventList.h"
#include "TErgoManager.h"
#include "TErgoStudy.h"
#include "TFormEventEditor.h"
#include "TSessionStripReport.h"

namespace {

constexpr double secondsPerDay = 86400.0;
constexpr double trendHalfSpan = 5.0;

}  // namespace

TSessionEventMarker::Span TSessionEventMarker::stripSpan(double visibleStart, double visibleSpan) {
  return {visibleStart, visibleStart + visibleSpan};
}

// A recording shorter than the monitor gives a negative start, which mark raises to 0: 6 s
// recorded on a 10 s monitor gives -4 to 6, proposed as 0 to 6.
TSessionEventMarker::Span TSessionEventMarker::monitorSpan(double recordingDuration, double monitorSpan) {
  return {recordingDuration - monitorSpan, recordingDuration};
}

TSessionEventMarker::Span TSessionEventMarker::trendSpan(double clickedTime) {
  return {clickedTime - trendHalfSpan, clickedTime + trendHalfSpan};
}

TSessionEventMarker::TSessionEventMarker(TErgoManager* engine, TErgoStudy* study, TSessionStripReport* strip,
                                         TFormEventEditor* dialog)
    : engine(engine), study(study), strip(strip), dialog(dialog) {}

TSessionEventMarker::~TSessionEventMarker() = default;

bool TSessionEventMarker::mark(const std::string& description, Span span, bool showInReport, Action action) {
  if (!engine->protocolRunning) return false;
  TFormEventEditor* shown = dialog ? dialog : FormEventEditor;
  if (!shown) {
    if (!ownDialog) ownDialog = std::make_unique<TFormEventEditor>();
    shown = ownDialog.get();
  }
  span.start = std::max(span.start, 0.0);
  // Follows the start's clamp, so a span wholly before the recording collapses to an empty one at
  // 0.
  span.end = std::max(span.end, span.start);
  shown->description = description;
  shown->startTime = span.start / secondsPerDay;
  shown->endTime = span.end / secondsPerDay;
  shown->showInReport = showInReport;
  shown->action = action;
  shown->setActionVisible(true);
  if (showModal(*shown) != mrOk) return false;

  const double start = shown->startTime * secondsPerDay;
  const double end = shown->endTime * secondsPerDay;
  if (shown->action != print) {
    TErgoEvent* event = study->eventList->addEvent();
    event->position = start;
    event->duration = end - start;
    event->setDescription(shown->description);
    event->showReport = shown->showInReport;
    study->eventList->save();
  }
  // A plain save succeeds without reaching the printer.
  return shown->action == save || strip->printFrom(start, shown->description);
}
