#pragma once
// Internal to the fuzz targets: a database of the process in its temporary folder, and a
// study of 13 leads at 250 Hz opened in it, with the beat-type texts set as at start-up.
#include "AcquisitionRecord.h"
#include "FuzzFolder.h"
#include "StartupLabels.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"

namespace fuzz {

inline TVclErgoDatabase& processDatabase() {
  static TVclErgoDatabase database(processFolder() / "data", processFolder() / "settings.ini");
  return database;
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
