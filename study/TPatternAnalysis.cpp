/*
 * Finds rhythm patterns by running a table-driven state machine over the beats. Each beat is
 * reduced to a symbol by its class type; the current state's entry then says whether to set the
 * episode's start or last time and which symbol keeps it open, and names the next state.
 */
#include "TPatternAnalysis.h"

#include <memory>

#include "TBeat.h"
#include "TBeatClass.h"

TPatternAnalysis::TPatternAnalysis(std::span<const State> table, const std::string& prefix,
                                   const std::string& countDescription, const std::string& eventsDescription)
    : table(table),
      count(results.add(prefix + "_COUNT", std::make_unique<TValue>(countDescription))),
      countPerHour(results.add(prefix + "_COUNT_PER_HOUR",
                               std::make_unique<TCountGroupTrend>(countDescription + " por hora"))),
      events(results.add(prefix + "_EVENTS", std::make_unique<TEventList>(eventsDescription))) {}

void TPatternAnalysis::reset() {
  events->events.clear();
  count->value = 0;
  // 24 groups of one hour: an episode starting at 7300 s counts in group 2, one at 86400 s only in
  // the total.
  countPerHour->configure(3600, 24);
  state = 0;
}

TPatternAnalysis::Symbol TPatternAnalysis::symbolOf(const TBeat& beat) const {
  const TBeatClass* beatClass = getBeatClass(beat);
  if (beatClass && beatClass->getType() == 0) return normal;
  if (beatClass && beatClass->getType() == 1) return ventricular;
  return other;
}

void TPatternAnalysis::processBeat(const TBeat& beat) {
  const Symbol input = symbolOf(beat);
  const State& current = table[state];
  // Backdates the start: time 10.0, duration 0.8 and startDurations 2 give 8.4.
  if (current.startDurations > 0) start = beat.time - current.startDurations * beat.duration;
  if (current.setsLast) last = beat.time;
  if (current.needed >= 0 && input != current.needed) closeEpisode();
  state = current.next[input];
}

void TPatternAnalysis::closeEpisode() {
  events->events.emplace_back(events->description, start, last - start, 0.0);
  count->value += 1;
  countPerHour->add(start, 1.0);
}
