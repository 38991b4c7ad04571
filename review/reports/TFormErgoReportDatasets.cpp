// The stress-test report's datasets: the summary record, the stage rows, the lead rows, the
// event strips (every second of a whole event) and the full-disclosure pages.
#include <algorithm>

#include "TErgoEvent.h"
#include "TErgoEventList.h"
#include "TErgoProtocol.h"
#include "TErgoStudy.h"
#include "TFormErgoReport.h"
#include "TRawFileSignal.h"
#include "TfrSignalView.h"

void TFormErgoReport::dataSummaryFirst() {
  summaryPending = true;
}

void TFormErgoReport::dataSummaryNext() {
  summaryPending = false;
}

void TFormErgoReport::dataSummaryCheckEOF(bool& eof) {
  eof = !summaryPending;
}

// Runs once for each row the stage table lands on, from both First and Next, so the counter of a
// phase is the number that stageName prints. Past the last stage there is no current stage and
// nothing is counted; a phase outside 0 to 2 is not counted either.
void TFormErgoReport::countStageRow() {
  const TErgoProtocolStage* stage = currentStage();
  if (!stage) return;
  switch (stage->getPhase()) {
    case 0:
      ++restCount;
      break;
    case 1:
      ++exerciseCount;
      break;
    case 2:
      ++recoveryCount;
      break;
    default:
      break;
  }
}

void TFormErgoReport::dataStageTableFirst() {
  stageIndex = 0;
  stageStartTime = 0.0;
  restCount = exerciseCount = recoveryCount = 0;
  countStageRow();
}

// In mode 1 hidden stages get no row and no count, but their time still passes. With stages of 60
// s, 30 s (hidden) and 90 s, the second row is the third stage and starts at 90 s.
void TFormErgoReport::dataStageTableNext() {
  const TErgoProtocol& protocol = *study->protocol;
  const int count = protocol.getStageCount();
  do {
    // A call past the end leaves index, start time and counters as they are.
    if (stageIndex >= count) return;
    stageStartTime += protocol.getStage(stageIndex)->getDuration();
    ++stageIndex;
  } while (protocol.getMode() == 1 && stageIndex < count &&
           !protocol.getStage(stageIndex)->getStageVisible());
  countStageRow();
}

void TFormErgoReport::dataStageTableCheckEOF(bool& eof) {
  eof = stageIndex >= study->protocol->getStageCount();
}

void TFormErgoReport::dataLeadTableFirst() {
  leadIndex = 0;
}

void TFormErgoReport::dataLeadTableNext() {
  ++leadIndex;
}

void TFormErgoReport::dataLeadTableCheckEOF(bool& eof) {
  // Without CM5 the last channel gets no row: 13 channels give 12 rows.
  eof = leadIndex >= (showCM5 ? channelCount() : channelCount() - 1);
}

int TFormErgoReport::nextReportedEvent(int from) const {
  TErgoEventList& events = *study->eventList;
  const int count = events.getCount();
  for (int i = std::max(from, 0); i < count; ++i)
    if (events.getEvent(i)->showReport) return i;
  // The count doubles as the end mark that dataEventStripsCheckEOF tests, so an empty list ends at
  // once.
  return count;
}

void TFormErgoReport::dataEventStripsFirst() {
  const TfrView* strip = activeReport->FindObject("EventStripGraphic");
  stripDuration = TfrSignalView::secondsAcross(strip ? strip->dx : eventStripWidth);
  eventIndex = nextReportedEvent(0);
  eventOffset = 0.0;
}

void TFormErgoReport::dataEventStripsNext() {
  if (printCompleteEvent) {
    if (const TErgoEvent* event = study->eventList->getEvent(eventIndex)) {
      eventOffset += TfrSignalView::tracedSeconds(*study->signal, stripDuration, printTwoColumns);
      // Returning here keeps eventIndex, so the same event prints again from the new offset. If a
      // strip traced 7 s, an event of 20 s would print at 0, 7 and 14 s, and 21 s would move on to
      // the next event.
      if (eventOffset < event->duration) return;
    }
  }
  eventIndex = nextReportedEvent(eventIndex + 1);
  eventOffset = 0.0;
}

void TFormErgoReport::dataEventStripsCheckEOF(bool& eof) {
  eof = eventIndex >= study->eventList->getCount();
}

void TFormErgoReport::dataFullDisclosureSegmentsFirst() {
  fullDisclosurePageStart = fullDisclosureStart;
}

void TFormErgoReport::dataFullDisclosureSegmentsNext() {
  fullDisclosurePageStart += fullDisclosureRowsPerPage * fullDisclosureSecondsPerRow;
}

void TFormErgoReport::dataFullDisclosureSegmentsCheckEOF(bool& eof) {
  // Measured from the start of the disclosure, not of the recording. At 30 rows of 10 s a page
  // holds 300 s, so 700 s print on three pages, the last one partly filled; a duration of 0 prints
  // none.
  eof = fullDisclosurePageStart - fullDisclosureStart >= fullDisclosureDuration;
}
