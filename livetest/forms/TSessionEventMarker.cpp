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

TSessionEventMarker::Span TSessionEventMarker::monitorSpan(double recordingDuration, double monitorSpan) {
  return {recordingDuration - monitorSpan, recordingDuration};
}

TSessionEventMarker::Span TSessionEventMarker::trendSpan(double clickedTime) {
  return {clickedTime - trendHalfSpan, clickedTime + trendHalfSpan};
}

TSessionEventMarker::TSessionEventMarker(TErgoManager* engine, TErgoStudy* study, TSessionStripReport* strip,
                                         TFormEventEditor* dialog)
    : engine(engine), study(study), strip(strip), dialog(dialog ? dialog : FormEventEditor) {}

bool TSessionEventMarker::mark(const std::string& description, Span span, bool showInReport, Action action) {
  if (!engine->protocolRunning) return false;
  span.start = std::max(span.start, 0.0);
  span.end = std::max(span.end, span.start);
  dialog->description = description;
  dialog->startTime = span.start / secondsPerDay;
  dialog->endTime = span.end / secondsPerDay;
  dialog->showInReport = showInReport;
  dialog->action = action;
  dialog->setActionVisible(true);
  if (showModal(*dialog) != mrOk) return false;

  const double start = dialog->startTime * secondsPerDay;
  const double end = dialog->endTime * secondsPerDay;
  if (dialog->action != print) {
    TErgoEvent* event = study->eventList->addEvent();
    event->position = start;
    event->duration = end - start;
    event->setDescription(dialog->description);
    event->showReport = dialog->showInReport;
    study->eventList->save();
  }
  if (dialog->action != save) strip->printSpan(start, end, dialog->description);
  return true;
}
