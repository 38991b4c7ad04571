#pragma once
// The test's maxima from its per-stage values: "MAX_BPM", "MAX_SYS_BP", "MAX_DIA_BP",
// "MAX_METS", "MAX_DP" (each the highest of its stages) and "MAX_VO2". A stage that ran less
// than a second (a stage key pressed just after a stage change) counts in none of them.
class TErgoProtocol;
class TErgoResultSet;

void setStudyMaxima(TErgoResultSet& results, const TErgoProtocol& stagesRun);
