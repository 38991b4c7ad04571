/*
 * Runs the arrhythmia analyses over a stored study and condenses their results into one text line.
 * A temporary study object is pointed at the stored signal, beats and classes, so the stored study
 * must already be classified.
 */
#include "StudyAnalyses.h"

#include <sstream>

#include "SixAnalyses.h"
#include "StoredStudy.h"
#include "TErgoStudy.h"

namespace {

double count(const TErgoAnalysis& analysis, const char* name) {
  // The cast is unchecked: the name must belong to a result that holds a single value, not an
  // event list.
  return static_cast<const TValue*>(analysis.results.getResult(name))->value;
}

// Number of events and their total duration.
std::string episodes(const TErgoAnalysis& analysis, const char* name) {
  // Here the name must belong to an event list; two events of 3 s and 4.5 s give "2 (7.5 s)".
  const auto& events = static_cast<const TEventList*>(analysis.results.getResult(name))->events;
  double seconds = 0;
  for (const TEvent& event : events) seconds += event.duration;
  std::ostringstream text;
  text << events.size() << " (" << seconds << " s)";
  return text.str();
}

std::string abnormal(const TErgoAnalysis& analysis) {
  std::ostringstream text;
  text << count(analysis, "TOTAL_COUNT") << " beats, " << count(analysis, "PAIR_COUNT") << " pairs, "
       << count(analysis, "RUN_COUNT") << " runs";
  return text.str();
}

}  // namespace

std::string analyzeStudy(StoredStudy& stored) {
  TErgoStudy study;
  study.signal = stored.signal();
  study.beatList = stored.beatList();
  study.classification = stored.classification();
  // Constructed before analyze runs and kept until the line is written, because the counts are
  // read from its members.
  SixAnalyses six(study);
  study.analyze(nullptr);

  std::ostringstream line;
  line << "# analyses: PVC " << abnormal(six.pvc) << "; PSVC " << abnormal(six.psvc) << "; bigeminy "
       << episodes(six.bigeminy, "BIGEMINY_EVENTS") << "; trigeminy "
       << episodes(six.trigeminy, "TRIGEMINY_EVENTS") << "; pauses " << count(six.pause, "PAUSE_COUNT")
       << "; bradycardia " << episodes(six.arrhythmia, "BRADY_EVENTS") << "; tachycardia "
       << episodes(six.arrhythmia, "TACHY_EVENTS");
  return line.str();
}
