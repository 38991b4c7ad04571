/*
 * Gives the catalogue tests their input: moImage lays out entries in memory in either byte order,
 * and writeFile puts bytes on disk.
 */
#pragma once
// Builds .mo images in the tests: header, original table, translation table, then the texts,
// each closed by a NUL, in the order given.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TempDir.h"

struct MoEntry {
  std::string original;
  std::string translation;
};

inline std::string moImage(const std::vector<MoEntry>& entries, bool bigEndian) {
  std::string image;
  // The magic number is written 95 04 12 de in big-endian order and de 12 04 95 otherwise.
  const auto put = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) image += char((value >> (8 * (bigEndian ? 3 - i : i))) & 0xff);
  };
  const auto count = std::uint32_t(entries.size());
  const std::uint32_t originals = 28, translations = originals + 8 * count;
  put(0x950412de);
  put(0);
  put(count);
  put(originals);
  put(translations);
  put(0);
  put(translations + 8 * count);
  std::string texts;
  const std::uint32_t first = translations + 8 * count;
  // The first round writes the original table, the second the translation table. The offset is
  // taken before the text is appended, and the length leaves out the closing NUL.
  for (const bool original : {true, false}) {
    for (const auto& entry : entries) {
      const auto& text = original ? entry.original : entry.translation;
      put(std::uint32_t(text.size()));
      put(first + std::uint32_t(texts.size()));
      texts += text;
      texts += '\0';
    }
  }
  return image + texts;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes with this statement, so the bytes can be read back at once.
  std::ofstream(path, std::ios::binary) << bytes;
}
