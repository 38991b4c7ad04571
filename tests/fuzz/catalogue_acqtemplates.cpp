// The acquisition templates "ACQTEMPLATES".
#include "CatalogueFuzz.h"

// The walk over the template names needs no body: stepping from first to next already exercises
// the parsed list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzz::fuzzCatalogue("ACQTEMPLATES", data, size, [](TVclErgoDatabase& database) {
    for (auto name = database.firstAcqTemplateName(); name; name = database.nextAcqTemplateName()) {
    }
    database.saveAcqTemplates();
  });
}
