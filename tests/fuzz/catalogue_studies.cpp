// The study index "STUDIES".
#include "CatalogueFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzzCatalogue("STUDIES", data, size, [](TVclErgoDatabase& database) {
    StudyRecord record;
    // The same record is refilled at each step; the walk matters here, not the values it leaves
    // behind.
    for (bool more = database.firstStudy(record); more; more = database.nextStudy(record)) {
    }
    database.saveStudyIndex();
  });
}
