#pragma once
// Helpers of the study file tests: fixture paths and whole-file contents.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

inline std::string fixture(const std::string& name) {
  return std::string(STUDY_TEST_DATA_DIR) + "/" + name;
}

inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
