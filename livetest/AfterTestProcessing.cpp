#include "AfterTestProcessing.h"

#include <algorithm>
#include <vector>

#include "LastBeats.h"
#include "StudyMaxima.h"
#include "TBeatClusterizer.h"
#include "TECGWaveletTransform.h"
#include "TErgoDatabase.h"
#include "TErgoProtocol.h"
#include "TErgoStudy.h"
#include "TextFormat.h"
#include "Translation.h"

namespace {

// Whether no class holds a beat although the study has beats: it was never classified.
bool withoutClasses(TErgoStudy& study) {
  TBeatClassification& classes = *study.classification;
  return study.beatList->getCount() > 0 && classes.getClassCount() == 0 &&
         classes.getUnclassifiedClass()->getMemberCount() == 0 &&
         classes.getDeletedClass()->getMemberCount() == 0;
}

// Empties the classification that a processing ended part way may have left.
void clearClasses(TBeatClassification& classes) {
  std::vector<int> ids;
  for (TBeatClass* beatClass = classes.firstClass(); beatClass; beatClass = classes.nextClass())
    ids.push_back(beatClass->getId());
  for (int id : ids) classes.deleteClass(id);
  for (TBeatClass* beatClass : {classes.getUnclassifiedClass(), classes.getDeletedClass()}) {
    const std::vector<int> members = beatClass->getMembers();
    for (int member : members) beatClass->removeBeat(member);
  }
}

// Runs the study's analyses; a failure closes the study and passes on.
void analyzeOrClose(TErgoDatabase& database, TErgoStudy& study) {
  try {
    study.analyze(nullptr);
  } catch (...) {
    database.closeStudy(&study);
    throw;
  }
}

}  // namespace

void classifyStudy(TErgoStudy& study, IBeatClassificatorObserver* progress) {
  TECGWaveletTransform<short> transform(study.signal);
  TBeatClusterizer clusterizer(&transform, false);
  if (progress) clusterizer.addObserver(progress);
  clusterizer.setClassification(study.classification);
  clusterizer.begin(study.beatList, study.signal, nullptr);
  clusterizer.classifyAll();
  clusterizer.end();
  study.classesUnsaved = false;
}

void completeInterruptedTest(TErgoStudy& study) {
  TBeatList& beats = *study.beatList;
  TBeat last(0, study.signal);
  if (beats.getLast(last)) {
    const double after = last.hasMeasure(0, TBeat::fiducialTime) ? last.getMeasure(0, TBeat::fiducialTime)
                                                                 : last.time + last.duration;
    // In time order: the detector emits a held beat it rejects before the one that released it.
    std::vector<TBeat> found = detectLastBeats(*study.signal, after, study.signal->getSampleCount());
    std::stable_sort(found.begin(), found.end(),
                     [](const TBeat& a, const TBeat& b) { return a.time < b.time; });
    for (TBeat& beat : found) {
      if (beat.time < last.time) continue;  // the beat file keeps time order
      beat.setId(beats.getCount(), study.signal);
      beats.addBeat(beat);
    }
  }
  // A ramp's table shows its first and visible stages, and the pressures entered since the last
  // printed stage are carried into the stages closed after them: the stage the test last closed
  // is shown too, so that the table holds every value the maxima take.
  TErgoProtocol& run = *study.protocol;
  if (run.getStageCount() > 0) run.getStage(run.getStageCount() - 1)->setStageVisible(true);
  setStudyMaxima(*study.resultSet, run);
}

TErgoStudy* processRecordedStudy(TErgoDatabase& database, TErgoStudy* study,
                                 IBeatClassificatorObserver* progress) {
  try {
    // Saved as a test that ended: a processing cut short is done again, the test kept whole.
    study->status = TErgoStudy::acquiredStudy;
    database.saveStudy(*study);
    classifyStudy(*study, progress);
    study->status = TErgoStudy::processedStudy;
    database.saveStudy(*study);
  } catch (...) {
    study->classesUnsaved = true;  // the beats may hold classes the file does not
    database.closeStudy(study);
    throw;
  }
  const int id = study->id;
  database.closeStudy(study);
  TErgoStudy* reopened = database.openStudy(id);
  if (reopened) analyzeOrClose(database, *reopened);
  return reopened;
}

TErgoStudy* openStudyForReview(TErgoDatabase& database, int id, IBeatClassificatorObserver* progress,
                               std::string& note) {
  note.clear();
  TErgoStudy* study = database.openStudy(id);
  if (!study) return nullptr;
  const bool interrupted = study->status == TErgoStudy::newStudy && study->signal->getSampleCount() > 0;
  const bool cutShort = study->status == TErgoStudy::acquiredStudy;
  const bool unlabelled = !interrupted && study->classification->labelsLost();
  if (!interrupted && !cutShort && !unlabelled && !withoutClasses(*study)) {
    analyzeOrClose(database, *study);
    return study;
  }
  const std::string number = text::formatInt(id);
  note = i18n::substitute(
      interrupted ? i18n::_("La prueba del estudio %s se interrumpió antes de terminar; se clasificaron y "
                            "analizaron los latidos registrados al abrirlo.")
      : cutShort  ? i18n::_("La prueba del estudio %s terminó, pero su procesamiento no llegó al final; "
                             "se clasificaron y analizaron sus latidos al abrirlo.")
      : unlabelled
          ? i18n::_("Los tipos de las clases de los latidos del estudio %s no se habían guardado; se "
                    "clasificaron de nuevo al abrirlo.")
          : i18n::_("Las clases de los latidos del estudio %s se habían perdido; se clasificaron de nuevo al "
                    "abrirlo."),
      {number});
  try {
    database.saveStudy(*study);  // before any file changes: a folder that cannot be written says so
    clearClasses(*study->classification);
    if (interrupted) completeInterruptedTest(*study);
  } catch (...) {
    database.closeStudy(study);
    throw;
  }
  return processRecordedStudy(database, study, progress);
}
