#include "StudyAnalyses.h"

#include <sstream>

#include "StoredStudy.h"
#include "TAbnormalBeatAnalysis.h"
#include "TArrhythmiaAnalysis.h"
#include "TBigeminyAnalysis.h"
#include "TErgoStudy.h"
#include "TPauseAnalysis.h"
#include "TTrigeminyAnalysis.h"

namespace {

double count(const TErgoAnalysis& analysis, const char* name) {
  return static_cast<const TValue*>(analysis.results.getResult(name))->value;
}

// Number of events and their total duration.
std::string episodes(const TErgoAnalysis& analysis, const char* name) {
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
  TAbnormalBeatAnalysis pvc(1), psvc(3);
  TBigeminyAnalysis bigeminy;
  TTrigeminyAnalysis trigeminy;
  TPauseAnalysis pause(2.0);
  TArrhythmiaAnalysis arrhythmia(60, 120);
  study.registerAnalysis("PVC", &pvc);
  study.registerAnalysis("PSVC", &psvc);
  study.registerAnalysis("BIGEMINY", &bigeminy);
  study.registerAnalysis("TRIGEMINY", &trigeminy);
  study.registerAnalysis("PAUSE", &pause);
  study.registerAnalysis("ARRHYTHMIA", &arrhythmia);
  study.analyze(nullptr);

  std::ostringstream line;
  line << "# analyses: PVC " << abnormal(pvc) << "; PSVC " << abnormal(psvc) << "; bigeminy "
       << episodes(bigeminy, "BIGEMINY_EVENTS") << "; trigeminy " << episodes(trigeminy, "TRIGEMINY_EVENTS")
       << "; pauses " << count(pause, "PAUSE_COUNT") << "; bradycardia "
       << episodes(arrhythmia, "BRADY_EVENTS") << "; tachycardia " << episodes(arrhythmia, "TACHY_EVENTS");
  return line.str();
}
