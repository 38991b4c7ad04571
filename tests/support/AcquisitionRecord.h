#pragma once
// The record of a new study as an acquisition fills it: 13 leads of signed 16-bit samples
// at 250 Hz, 10 bits per millivolt over -2.5..2.5 mV, a resting ECG. Header-only: its users
// link the database library.
#include "StudyRecord.h"
#include "TErgoStudy.h"

inline StudyRecord acquisitionRecord() {
  StudyRecord record;
  record.status = TErgoStudy::newStudy;
  record.studyDateTime = "20240311093000";
  record.recordingDateTime = "20240311093512";
  record.ECGSampleFormat = "signed short";
  record.ECGSamplingRate = "250";
  record.ECGChannels = "13";
  record.ECGResolution = "10";
  record.ECGGainMin = "-2.50";
  record.ECGGainMax = "2.50";
  record.protocolType = "ECG";
  return record;
}
