#pragma once
// The nine beat-type and RR label texts that the main window sets at start-up, set once
// per process for tests and tools that classify beats. Header-only: its users link the
// signal library.
#include "TBeatClassification.h"

inline const char* const basicTexts[] = {"Normal", "Ventricular", "Fusión", "Supraventricular", "Otro"};

inline void useStartupLabels() {
  static const bool done = [] {
    for (int type = 0; type < TBeatClassification::basicTypeCount; ++type)
      TBeatClassification::setBasicTypeLabel(type, basicTexts[type]);
    TBeatClassification::rrUndeterminedLabel = "RR indeterminado";
    TBeatClassification::rrPrematureLabel = "RR prematuro";
    TBeatClassification::rrCompensatoryLabel = "RR compensatorio";
    TBeatClassification::rrNormalLabel = "RR normal";
    return true;
  }();
  (void)done;
}

// Restores the texts that the other tests of the process build classes with, after a test
// that set the labels of a language.
struct RestoreStartupTexts {
  ~RestoreStartupTexts() {
    for (int type = 0; type < TBeatClassification::basicTypeCount; ++type)
      if (*TBeatClassification::getBasicTypeLabel(type) != basicTexts[type])
        TBeatClassification::setBasicTypeLabel(type, basicTexts[type]);
    TBeatClassification::rrUndeterminedLabel = "RR indeterminado";
    TBeatClassification::rrPrematureLabel = "RR prematuro";
    TBeatClassification::rrCompensatoryLabel = "RR compensatorio";
    TBeatClassification::rrNormalLabel = "RR normal";
  }
};
