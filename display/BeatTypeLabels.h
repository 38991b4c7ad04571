#pragma once
// The translated labels of the five basic beat types (0 normal, 1 ventricular, 2 fusion,
// 3 supraventricular, 4 other), looked up in the text domain "TypeLabels" whose message
// ids are "%N", "%V", "%F", "%S" and "%U", and the labels the program sets at start-up.
#include <array>
#include <string>

#include "TBeatClassification.h"

using BasicTypeLabels = std::array<std::string, TBeatClassification::basicTypeCount>;

// The translation of the code's message id in the current language; empty above 4.
std::string beatTypeLabel(unsigned code);

// The name of a basic type's entry in the colour tables, whatever the language: "Normal",
// "Ventricular", "Supra ventricular" and "Indeterminado" (other); empty for fusion and
// codes outside 0..4.
std::string beatTypeColorName(int type);

// The labels as given when the vocabulary can hold them all (non-empty, within the label
// length, no two equal without regard to case); otherwise the five message ids.
BasicTypeLabels usableBasicTypeLabels(const BasicTypeLabels& translated);

// Sets the five basic labels of the current language (the message ids when its catalogue
// gives labels the vocabulary refuses) and the four translated RR labels. A code that
// holds its label already is left as it is.
void setStartupLabels();
