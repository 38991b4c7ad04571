/*
 * Fills the result map once, at construction, with empty single values, per-stage arrays and
 * trends, so lookups by these names succeed from the start. The class created for a name must
 * match the one callers cast to.
 */
#include "TErgoResultSet.h"

#include "TTrend.h"
#include "TValue.h"
#include "TValueArray.h"
#include "TextFormat.h"

TErgoResultSet::TErgoResultSet() {
  for (const char* name : {"PREDICTED_MAX_BPM", "PREDICTED_SUBMAX_BPM", "MAX_BPM", "MAX_SYS_BP", "MAX_DIA_BP",
                           "MAX_METS", "MAX_DP", "MAX_VO2"})
    results.add(name, std::make_unique<TValue>());
  for (const char* name :
       {"BPM_PER_STAGE", "SYS_BP_PER_STAGE", "DIA_BP_PER_STAGE", "METS_PER_STAGE", "DP_PER_STAGE"})
    results.add(name, std::make_unique<TValueArray>());
  for (const char* name : {"BPM_TREND", "SYS_BP_TREND", "DIA_BP_TREND", "METS_TREND", "DP_TREND"})
    results.add(name, std::make_unique<TTrend>());
  for (int lead = 0; lead < 16; ++lead) {
    // Leads are numbered 0 to 15 without padding, so a walk in byte order meets "(10)" before
    // "(2)".
    std::string suffix = "(" + text::formatInt(lead) + ")";
    results.add("STLEVEL_TREND" + suffix, std::make_unique<TTrend>());
    results.add("STLEVEL_PER_STAGE" + suffix, std::make_unique<TValueArray>());
    results.add("STSLOPE_TREND" + suffix, std::make_unique<TTrend>());
    results.add("STSLOPE_PER_STAGE" + suffix, std::make_unique<TValueArray>());
  }
}
