/*
 * Follows the beats in time order and groups consecutive ones of the chosen type. processBeat()
 * extends the open group, and the first beat of another type closes it through endRun(), which
 * sorts it by length into single, pair or run. The results are created once in the constructor and
 * kept through plain pointers; reset() clears their contents, so the pointers stay valid between
 * analyses.
 */
#include "TAbnormalBeatAnalysis.h"

#include <memory>

#include "TBeat.h"
#include "TBeatClass.h"

TAbnormalBeatAnalysis::TAbnormalBeatAnalysis(int type)
    : type(type),
      totalCount(results.add("TOTAL_COUNT", std::make_unique<TValue>("Cantidad total de latidos"))),
      pairCount(results.add("PAIR_COUNT", std::make_unique<TValue>("Cantidad de pares"))),
      runCount(results.add("RUN_COUNT", std::make_unique<TValue>("Cantidad de taquicardias"))),
      maxRun(results.add("MAX_RUN", std::make_unique<TEvent>("Taquicardia más larga"))),
      totalCountPerHour(results.add(
          "TOTAL_COUNT_PER_HOUR", std::make_unique<TCountGroupTrend>("Cantidad total de latidos por hora"))),
      pairCountPerHour(results.add("PAIR_COUNT_PER_HOUR",
                                   std::make_unique<TCountGroupTrend>("Cantidad de pares por hora"))),
      runCountPerHour(results.add("RUN_COUNT_PER_HOUR",
                                  std::make_unique<TCountGroupTrend>("Cantidad de taquicardias por hora"))),
      eventsPerMinute(results.add("EVENTS_PER_MINUTE",
                                  std::make_unique<TCountGroupTrend>("Cantidad de eventos por minuto"))),
      pairEvents(results.add("PAIR_EVENTS", std::make_unique<TEventList>("Eventos de par"))),
      runEvents(results.add("RUN_EVENTS", std::make_unique<TEventList>("Eventos de taquicardia"))) {}

void TAbnormalBeatAnalysis::reset() {
  totalCount->value = 0;
  pairCount->value = 0;
  runCount->value = 0;
  // The zero value also serves as the length to beat, so the first run found becomes the longest.
  maxRun->start = maxRun->duration = maxRun->value = 0;
  for (TCountGroupTrend* trend : {totalCountPerHour, pairCountPerHour, runCountPerHour})
    trend->configure(3600, 24);
  eventsPerMinute->configure(60, 1440);
  pairEvents->events.clear();
  runEvents->events.clear();
  runLength = 0;
}

void TAbnormalBeatAnalysis::processBeat(const TBeat& beat) {
  const TBeatClass* beatClass = getBeatClass(beat);
  // A beat without a class counts as another type and so ends the group.
  if (beatClass && beatClass->getType() == type) {
    if (runLength == 0) runStart = beat.time;
    ++runLength;
    totalCount->value += 1;
    totalCountPerHour->add(beat.time, 1.0);
  } else {
    endRun(beat.time);
  }
}

void TAbnormalBeatAnalysis::endRun(double time) {
  // Measured to the beat that ends the group: beats at 10.0 and 10.5 followed by a normal one at
  // 11.2 make a pair lasting 1.2 s. With no group open the value is not used.
  const double duration = time - runStart;
  if (runLength == 2) {
    pairCount->value += 1;
    pairCountPerHour->add(runStart, 1.0);
    pairEvents->events.emplace_back(pairEvents->description, runStart, duration, 2);
  } else if (runLength > 2) {
    runCount->value += 1;
    runCountPerHour->add(runStart, 1.0);
    // Strictly greater, so the earliest of equally long runs is kept.
    if (runLength > maxRun->value) {
      maxRun->start = runStart;
      maxRun->duration = duration;
      maxRun->value = runLength;
    }
    runEvents->events.emplace_back(runEvents->description, runStart, duration, runLength);
  }
  // A single beat, a pair and a run each count as one event, placed at their start.
  if (runLength >= 1) eventsPerMinute->add(runStart, 1.0);
  runLength = 0;
}
