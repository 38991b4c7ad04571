#pragma once
// Internal to the fuzz targets: a temporary folder of the process, removed at exit, and
// the input written to a file in it.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fuzz {

class ProcessFolder {
 public:
  ProcessFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ondrelix-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    folder = pattern;
  }
  ~ProcessFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  ProcessFolder(const ProcessFolder&) = delete;
  ProcessFolder& operator=(const ProcessFolder&) = delete;

  const std::filesystem::path& path() const { return folder; }

 private:
  std::filesystem::path folder;
};

inline const std::filesystem::path& processFolder() {
  static const ProcessFolder folder;
  return folder.path();
}

// Writes the input as the file of that name in the folder, replacing it.
inline std::filesystem::path writeInput(const std::filesystem::path& folder, const std::string& name,
                                        const uint8_t* data, size_t size) {
  const std::filesystem::path file = folder / name;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
  return file;
}

inline std::filesystem::path writeInput(const std::string& name, const uint8_t* data, size_t size) {
  return writeInput(processFolder(), name, data, size);
}

}  // namespace fuzz
