#pragma once
// The test's maxima from its per-stage values: "MAX_BPM", "MAX_SYS_BP", "MAX_DIA_BP",
// "MAX_METS", "MAX_DP" (each the highest of its stages) and "MAX_VO2".
class TErgoResultSet;

void setStudyMaxima(TErgoResultSet& results);
