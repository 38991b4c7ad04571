#pragma once
// The predicted heart rates of a stress test: its stored training-zone texts read as numbers.
#include <string>

class TErgoStudy;

// A study text attribute read as a number (a decimal comma or point); 0 when it does not
// read, and an absent one is added empty.
double studyNumber(TErgoStudy& study, const std::string& attribute);

double predictedMaxHeartRate(TErgoStudy& study);     // "patient/trainingZoneMax"
double predictedSubMaxHeartRate(TErgoStudy& study);  // "patient/trainingZoneSubMax"

// Sets the results "PREDICTED_MAX_BPM" and "PREDICTED_SUBMAX_BPM" from the texts.
void setPredictedHeartRates(TErgoStudy& study);
