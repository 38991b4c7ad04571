// The report headings "HEADINGS".
#include "CatalogueFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // There is nothing to walk: building the database reads the headings, then they are saved.
  return fuzz::fuzzCatalogue("HEADINGS", data, size,
                             [](TVclErgoDatabase& database) { database.saveHeadings(); });
}
