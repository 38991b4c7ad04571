/*
 * Tracks at most one open episode at a time, with mode telling its kind. processBeat() first lets
 * follow() extend or close the open episode, then may open a new one from the same beat. Closed
 * episodes of sufficient length go into the event list and the two trends of their kind. Beats
 * must arrive in time order, after reset().
 */
#include "TArrhythmiaAnalysis.h"

#include <memory>

#include "TBeat.h"

TArrhythmiaAnalysis::TArrhythmiaAnalysis(int bradycardiaLimit, int tachycardiaLimit)
    : bradycardiaLimit(bradycardiaLimit), tachycardiaLimit(tachycardiaLimit) {
  brady.events = results.add("BRADY_EVENTS", std::make_unique<TEventList>("Eventos de bradicardia"));
  tachy.events = results.add("TACHY_EVENTS", std::make_unique<TEventList>("Eventos de taquicardia"));
  brady.countPerHour = results.add("BRADY_COUNT_PER_HOUR",
                                   std::make_unique<TCountGroupTrend>("Cantidad de bradicardias por hora"));
  tachy.countPerHour = results.add("TACHY_COUNT_PER_HOUR",
                                   std::make_unique<TCountGroupTrend>("Cantidad de taquicardias por hora"));
  brady.beatCountPerHour =
      results.add("BRADY_BEAT_COUNT_PER_HOUR",
                  std::make_unique<TSumGroupTrend>("Cantidad de latidos de bradicardia por hora"));
  tachy.beatCountPerHour =
      results.add("TACHY_BEAT_COUNT_PER_HOUR",
                  std::make_unique<TSumGroupTrend>("Cantidad de latidos de taquicardia por hora"));
}

void TArrhythmiaAnalysis::reset() {
  for (const Episodes* episodes : {&brady, &tachy}) {
    episodes->events->events.clear();
    episodes->countPerHour->configure(3600, 24);
    episodes->beatCountPerHour->configure(3600, 24);
  }
  beatCount = 0;
  mode = none;
}

void TArrhythmiaAnalysis::processBeat(const TBeat& beat) {
  const double hr = beat.getGlobalValue(TBeat::heartRate);
  const double t = beat.time;
  // A rate of 0 or less counts as outside, so it ends an episode and cannot start one.
  if (mode == bradycardia) follow(hr > 0 && hr < bradycardiaLimit, t, brady);
  if (mode == tachycardia) follow(hr > 0 && hr > tachycardiaLimit, t, tachy);
  // Tested last, so the opening beat is not counted twice and the beat ending a bradycardia can
  // itself open a tachycardia.
  if (hr > 0 && mode == none && (hr > tachycardiaLimit || hr < bradycardiaLimit)) {
    mode = hr > tachycardiaLimit ? tachycardia : bradycardia;
    beatCount = 1;
    start = t;
  }
}

void TArrhythmiaAnalysis::follow(bool inside, double time, const Episodes& episodes) {
  if (inside) {
    ++beatCount;
    return;
  }
  const double duration = time - start;
  // An episode from 100.0 to 105.0 lasts exactly 5 s and is recorded; one ending at 104.9 is
  // dropped.
  if (duration >= minimumDuration) {
    episodes.events->events.emplace_back(episodes.events->description, start, duration, beatCount);
    episodes.countPerHour->add(time, 1.0);
    // Both trends use the time of the ending beat, not the start; that beat itself is not in
    // beatCount.
    episodes.beatCountPerHour->add(time, beatCount);
  }
  mode = none;
  beatCount = 0;
}
