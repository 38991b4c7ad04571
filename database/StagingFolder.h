#pragma once
// Internal to the database: a folder of its own inside the data folder, named
// ".staging-" and six random characters, removed with what it still holds.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "ErgoError.h"

class StagingFolder {
 public:
  static constexpr const char* prefix = ".staging-";

  explicit StagingFolder(const std::filesystem::path& dataFolder) {
    std::string name = (dataFolder / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(name.data())) throw ErgoError("Cannot create folder \"" + name + "\"");
    folder = name;
  }
  ~StagingFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  const std::filesystem::path& path() const { return folder; }

 private:
  std::filesystem::path folder;
};
