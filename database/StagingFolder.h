#pragma once
// Internal to the database: a folder of its own inside a given folder (the data folder, or the
// system's temporary folder), named ".staging-" and six random characters, removed with what it
// still holds.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "ErgoError.h"
#include "SystemReason.h"
#include "Translation.h"

class StagingFolder {
 public:
  static constexpr const char* prefix = ".staging-";

  // A failure names the given folder, not the staging folder, which the user never had.
  explicit StagingFolder(const std::filesystem::path& inside) {
    std::string name = (inside / (std::string(prefix) + "XXXXXX")).string();
    if (!::mkdtemp(name.data()))
      throw ErgoError(i18n::substitute(i18n::_("No se puede escribir en la carpeta \"%s\": %s"),
                                       {inside.string(), i18n::systemReason(errno)}));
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
