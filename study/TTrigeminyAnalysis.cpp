#include "TTrigeminyAnalysis.h"

namespace {

constexpr TPatternAnalysis::State trigeminyStates[] = {
    {{1, 0, 0}},                                           // nothing
    {{2, 0, 0}},                                           // N
    {{2, 3, 0}, 2},                                        // N N
    {{4, 0, 0}},                                           // N N V
    {{5, 0, 0}},                                           // N N V N
    {{2, 6, 0}},                                           // N N V N N
    {{7, 0, 0}},                                           // N N V N N V
    {{8, 0, 0}, 0, true, TPatternAnalysis::normal},        // N N V N N V N
    {{2, 9, 0}, 0, false, TPatternAnalysis::ventricular},  // ... N N
    {{7, 0, 0}, 0, false, TPatternAnalysis::normal},       // ... N N V
};

}  // namespace

TTrigeminyAnalysis::TTrigeminyAnalysis()
    : TPatternAnalysis(trigeminyStates, "TRIGEMINY", "Cantidad total de trigeminismos", "Trigeminismos") {}
