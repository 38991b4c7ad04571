/*
 * Reduces the per-stage result arrays to single maxima and stores them in the same result set. The
 * array index doubles as the stage number in stagesRun. The named results must already exist with
 * the types cast to here.
 */
#include "StudyMaxima.h"

#include <algorithm>

#include "TErgoProtocol.h"
#include "TErgoResultSet.h"
#include "TValue.h"
#include "TValueArray.h"

namespace {

constexpr double shortestCounted = 1.0;  // s

}  // namespace

void setStudyMaxima(TErgoResultSet& results, const TErgoProtocol& stagesRun) {
  const auto largest = [&results, &stagesRun](const char* perStage) {
    const std::vector<double>& values = static_cast<TValueArray*>(results.getResult(perStage))->values;
    // Starting from 0 makes an empty array, or one with no counted stage, give 0.
    double value = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      const TErgoProtocolStage* stage = stagesRun.getStage(static_cast<int>(i));
      // A value whose stage is not found still counts; only a stage known to be too short is
      // skipped.
      if (!stage || stage->getDuration() >= shortestCounted) value = std::max(value, values[i]);
    }
    return value;
  };
  const auto set = [&results](const char* name, double value) {
    static_cast<TValue*>(results.getResult(name))->value = value;
  };
  set("MAX_BPM", largest("BPM_PER_STAGE"));
  set("MAX_SYS_BP", largest("SYS_BP_PER_STAGE"));
  set("MAX_DIA_BP", largest("DIA_BP_PER_STAGE"));
  // Kept because two results use it: a maximum of 10 METs also gives a MAX_VO2 of 35.
  const double maxMets = largest("METS_PER_STAGE");
  set("MAX_METS", maxMets);
  set("MAX_DP", largest("DP_PER_STAGE"));
  set("MAX_VO2", maxMets * 3.5);
}
