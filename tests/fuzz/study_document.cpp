// A study document: its record, then protocol, risk factors and results read into an
// open study as opening it does.
#include <exception>

#include "FuzzDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TErgoStudy& study = fuzz::processStudy();
  TVclErgoDatabase& database = fuzz::processDatabase();
  const std::filesystem::path file = fuzz::writeInput("00000002.study", data, size);
  try {
    StudyRecord record;
    database.readStudyFile(file, record);
    study.id = record.id;
    study.riskFactors.clear();
    database.readStudyDocument(file, study);
  } catch (const std::exception&) {
  }
  return 0;
}
