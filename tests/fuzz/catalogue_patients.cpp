// The patient index "PATIENTS".
#include "CatalogueFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzzCatalogue("PATIENTS", data, size, [](TVclErgoDatabase& database) {
    PatientRecord record;
    // One record serves the whole walk; a false from firstPatient skips the loop and goes straight
    // to the save.
    for (bool more = database.firstPatient(record); more; more = database.nextPatient(record)) {
    }
    database.savePatientIndex();
  });
}
