#include "StudyMaxima.h"

#include <algorithm>

#include "TErgoResultSet.h"
#include "TValue.h"
#include "TValueArray.h"

void setStudyMaxima(TErgoResultSet& results) {
  const auto largest = [&results](const char* perStage) {
    double value = 0.0;
    for (double v : static_cast<TValueArray*>(results.getResult(perStage))->values)
      value = std::max(value, v);
    return value;
  };
  const auto set = [&results](const char* name, double value) {
    static_cast<TValue*>(results.getResult(name))->value = value;
  };
  set("MAX_BPM", largest("BPM_PER_STAGE"));
  set("MAX_SYS_BP", largest("SYS_BP_PER_STAGE"));
  set("MAX_DIA_BP", largest("DIA_BP_PER_STAGE"));
  const double maxMets = largest("METS_PER_STAGE");
  set("MAX_METS", maxMets);
  set("MAX_DP", largest("DP_PER_STAGE"));
  set("MAX_VO2", maxMets * 3.5);
}
