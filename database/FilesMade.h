#pragma once
// Internal to the database: files that an operation makes, removed again when the
// operation fails before it keeps them.
#include <filesystem>
#include <vector>

class FilesMade {
 public:
  FilesMade() = default;
  FilesMade(const FilesMade&) = delete;
  FilesMade& operator=(const FilesMade&) = delete;
  ~FilesMade() {
    if (kept) return;
    for (const std::filesystem::path& file : paths) {
      std::error_code ignored;
      std::filesystem::remove(file, ignored);
    }
  }
  void keep() { kept = true; }

  std::vector<std::filesystem::path> paths;

 private:
  bool kept = false;
};
