#include "AfterTestProcessing.h"

#include "TBeatClusterizer.h"
#include "TECGWaveletTransform.h"
#include "TErgoDatabase.h"
#include "TErgoStudy.h"

void classifyStudy(TErgoStudy& study, IBeatClassificatorObserver* progress) {
  TECGWaveletTransform<short> transform(study.signal);
  TBeatClusterizer clusterizer(&transform, false);
  if (progress) clusterizer.addObserver(progress);
  clusterizer.setClassification(study.classification);
  clusterizer.begin(study.beatList, study.signal, nullptr);
  clusterizer.classifyAll();
  clusterizer.end();
}

TErgoStudy* processRecordedStudy(TErgoDatabase& database, TErgoStudy* study,
                                 IBeatClassificatorObserver* progress) {
  study->status = TErgoStudy::processedStudy;
  database.saveStudy(*study);
  classifyStudy(*study, progress);
  const int id = study->id;
  database.closeStudy(study);
  TErgoStudy* reopened = database.openStudy(id);
  if (reopened) reopened->analyze(nullptr);
  return reopened;
}
