#pragma once
// The six analyses registered on a study as the database registers them, with the
// default limits (2.0 s pause, 60 and 120 bpm). Header-only: its users link the study
// library. The analyses must outlive the study's use of them.
#include "TAbnormalBeatAnalysis.h"
#include "TArrhythmiaAnalysis.h"
#include "TBigeminyAnalysis.h"
#include "TErgoStudy.h"
#include "TPauseAnalysis.h"
#include "TTrigeminyAnalysis.h"

struct SixAnalyses {
  explicit SixAnalyses(TErgoStudy& study) {
    study.registerAnalysis("PVC", &pvc);
    study.registerAnalysis("PSVC", &psvc);
    study.registerAnalysis("BIGEMINY", &bigeminy);
    study.registerAnalysis("TRIGEMINY", &trigeminy);
    study.registerAnalysis("PAUSE", &pause);
    study.registerAnalysis("ARRHYTHMIA", &arrhythmia);
  }

  TAbnormalBeatAnalysis pvc{1};
  TAbnormalBeatAnalysis psvc{3};
  TBigeminyAnalysis bigeminy;
  TTrigeminyAnalysis trigeminy;
  TPauseAnalysis pause{2.0};
  TArrhythmiaAnalysis arrhythmia{60, 120};
};
