// The colour groups "COLORS".
#include "CatalogueFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzzCatalogue("COLORS", data, size, [](TVclErgoDatabase& database) {
    // Each name the walk yields is looked up again, so listing and searching meet the same parsed
    // entries.
    for (auto name = database.firstColorGroup(); name; name = database.nextColorGroup())
      database.findColorGroup(*name);
    database.saveColors();
  });
}
