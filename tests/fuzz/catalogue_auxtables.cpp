// The lists of plans, doctors, referrers, treatments, medications and comments "AUXTABLES".
#include "CatalogueFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzzCatalogue("AUXTABLES", data, size,
                             [](TVclErgoDatabase& database) { database.saveAuxTables(); });
}
