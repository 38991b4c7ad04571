#include "TBigeminyAnalysis.h"

namespace {

constexpr TPatternAnalysis::State bigeminyStates[] = {
    {{1, 0, 0}},                                          // nothing
    {{1, 2, 0}, 1},                                       // N
    {{3, 0, 0}},                                          // N V
    {{1, 4, 0}},                                          // N V N
    {{5, 0, 0}},                                          // N V N V
    {{1, 6, 0}, 0, true, TPatternAnalysis::ventricular},  // N V N V N
    {{5, 0, 0}, 0, false, TPatternAnalysis::normal},      // N V N V N V
};

}  // namespace

TBigeminyAnalysis::TBigeminyAnalysis()
    : TPatternAnalysis(bigeminyStates, "BIGEMINY", "Cantidad total de bigeminismos", "Bigeminismos") {}
