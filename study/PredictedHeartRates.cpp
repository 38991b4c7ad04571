/*
 * Reads two stored patient texts as numbers and copies them into the study's result set, with 0
 * standing for an unreadable text.
 */
#include "PredictedHeartRates.h"

#include "TErgoStudy.h"
#include "TValue.h"
#include "TextFormat.h"

double studyNumber(TErgoStudy& study, const std::string& attribute) {
  return text::parseStoredDecimal(study.properties[attribute]).value_or(0.0);
}

double predictedMaxHeartRate(TErgoStudy& study) {
  return studyNumber(study, "patient/trainingZoneMax");
}

double predictedSubMaxHeartRate(TErgoStudy& study) {
  return studyNumber(study, "patient/trainingZoneSubMax");
}

void setPredictedHeartRates(TErgoStudy& study) {
  // The cast is unchecked, so the result set must already hold both names as TValue objects.
  static_cast<TValue*>(study.resultSet->getResult("PREDICTED_MAX_BPM"))->value = predictedMaxHeartRate(study);
  static_cast<TValue*>(study.resultSet->getResult("PREDICTED_SUBMAX_BPM"))->value =
      predictedSubMaxHeartRate(study);
}
