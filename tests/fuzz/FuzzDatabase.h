#pragma once
// Internal to the fuzz targets: a database of the process in its temporary folder, and a
// study of 13 leads at 250 Hz opened in it, with the beat-type texts set as at start-up.
#include "FuzzFolder.h"
#include "StartupLabels.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"

namespace fuzz {

inline TVclErgoDatabase& processDatabase() {
  static TVclErgoDatabase database(processFolder() / "data", processFolder() / "settings.ini");
  return database;
}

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

// Open for the life of the process; its files go with the folder.
inline TErgoStudy& processStudy() {
  static TErgoStudy* const study = [] {
    useStartupLabels();
    StudyRecord record = acquisitionRecord();
    return processDatabase().createStudy(record);
  }();
  return *study;
}

}  // namespace fuzz
