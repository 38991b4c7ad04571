// The protocol catalogue "PROTOCOLS".
#include "CatalogueFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzzCatalogue("PROTOCOLS", data, size, [](TVclErgoDatabase& database) {
    // Types 0, 1 and 2 are walked one after the other; each name found is loaded into a fresh
    // protocol, so nothing carries over.
    for (int type = 0; type < 3; ++type)
      for (auto name = database.firstProtocolName(type); name; name = database.nextProtocolName(type)) {
        TErgoProtocol protocol;
        database.getProtocol(*name, protocol);
      }
    database.saveProtocols();
  });
}
