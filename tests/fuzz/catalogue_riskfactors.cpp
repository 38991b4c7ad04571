// The risk-factor table "RISKFACTORS".
#include "CatalogueFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzzCatalogue("RISKFACTORS", data, size, [](TVclErgoDatabase&) {});
}
