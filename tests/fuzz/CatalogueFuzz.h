#pragma once
// Internal to the fuzz targets: one catalogue of the data folder replaced by the input,
// read by a new database, walked and saved back; whatever the database set aside or made
// is removed afterwards, so that each input meets the same folder.
#include <exception>
#include <set>
#include <string>
#include <system_error>

#include "FuzzFolder.h"
#include "StartupLabels.h"
#include "TErgoProtocol.h"
#include "TVclErgoDatabase.h"

namespace fuzz {

template <class Walk>
int fuzzCatalogue(const char* name, const uint8_t* data, size_t size, Walk walk) {
  static const std::filesystem::path settings = processFolder() / "settings.ini";
  static const std::filesystem::path folder = [] {
    useStartupLabels();
    const std::filesystem::path made = processFolder() / "data";
    TVclErgoDatabase first(made, settings);
    return made;
  }();
  static const std::set<std::filesystem::path> pristine = [] {
    std::set<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path());
    return names;
  }();
  writeInput(folder, name, data, size);
  try {
    TVclErgoDatabase database(folder, settings);
    walk(database);
  } catch (const std::exception&) {
  }
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (pristine.contains(entry.path())) continue;
    std::error_code ignored;
    std::filesystem::remove_all(entry.path(), ignored);
  }
  return 0;
}

}  // namespace fuzz
