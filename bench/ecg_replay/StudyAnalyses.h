#pragma once
// The six arrhythmia analyses run over a classified stored study, registered as the
// database registers them with the default limits (pause 2.0 s, 120 and 60 bpm).
#include <string>

class StoredStudy;

// Runs the analyses and returns a summary line of their main counts.
std::string analyzeStudy(StoredStudy& stored);
