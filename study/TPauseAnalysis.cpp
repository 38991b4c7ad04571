/*
 * Counts the beats whose RR interval exceeds the threshold, adds each to an hourly trend and lists
 * it as an event. The three results are created inside the result map, which owns them, so the
 * pointers kept here are never deleted by this class.
 */
#include "TPauseAnalysis.h"

#include <memory>

#include "TBeat.h"

TPauseAnalysis::TPauseAnalysis(double threshold)
    : threshold(threshold),
      pauseCount(results.add("PAUSE_COUNT", std::make_unique<TValue>("Cantidad total de pausas"))),
      pauseCountPerHour(results.add("PAUSE_COUNT_PER_HOUR",
                                    std::make_unique<TCountGroupTrend>("Cantidad total de pausas por hora"))),
      pauseEvents(results.add("PAUSE_EVENTS", std::make_unique<TEventList>("Pausas"))) {}

void TPauseAnalysis::reset() {
  pauseCount->value = 0;
  pauseCountPerHour->configure(3600, 24);
  pauseEvents->events.clear();
}

void TPauseAnalysis::processBeat(const TBeat& beat) {
  const double rr = beat.getGlobalValue(TBeat::rrInterval);
  // The negated comparison also turns away a NaN interval; an RR equal to the threshold is no
  // pause.
  if (!(rr > threshold)) return;
  pauseCount->value += 1;
  pauseCountPerHour->add(beat.time, 1.0);
  // The pause reaches back one RR from the beat's fiducial point in the first lead.
  pauseEvents->events.emplace_back(pauseEvents->description, beat.getMeasure(0, TBeat::fiducialTime) - rr, rr,
                                   rr);
}
