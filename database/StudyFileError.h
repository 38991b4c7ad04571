#pragma once
// A study that does not open because of one file: one of its own, or the catalogue entry
// that describes them. The message is the one thrown; the file is the one to blame.
#include <filesystem>
#include <string>
#include <utility>

#include "ErgoError.h"

class StudyFileError : public ErgoError {
 public:
  StudyFileError(std::filesystem::path file, const std::string& message)
      : ErgoError(message), file_(std::move(file)) {}

  const std::filesystem::path& file() const { return file_; }

 private:
  std::filesystem::path file_;
};
