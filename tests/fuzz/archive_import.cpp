// A study archive imported into the database; what it brought in is deleted again.
#include <exception>

#include "FuzzDatabase.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TVclErgoDatabase& database = fuzz::processDatabase();
  useStartupLabels();
  const std::filesystem::path file = fuzz::writeInput("archive.zip", data, size);
  const int before = database.newId();
  try {
    database.importArchive(file.string());
  } catch (const std::exception&) {
  }
  for (int id = before; id < database.newId(); ++id) {
    database.deleteStudy(id);
    database.deletePatient(id);
  }
  return 0;
}
