#include "XmlFile.h"

#include <filesystem>
#include <sstream>

#include "ErgoError.h"
#include "ReplacingFile.h"

void loadXmlFile(pugi::xml_document& document, const std::string& path, unsigned options) {
  const std::string bytes = readWholeFile(path);
  pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size(), options);
  if (!result) throw ErgoError(path + ": " + result.description());
}

void saveXmlFile(const pugi::xml_document& document, const std::string& path) {
  ReplacingFile::save(document, path);
}

void saveChangedXmlFile(const pugi::xml_document& document, const std::string& path) {
  std::ostringstream text;
  document.save(text, "\t", pugi::format_default, pugi::encoding_latin1);
  const std::string bytes = std::move(text).str();
  std::error_code unknown;
  if (std::filesystem::file_size(path, unknown) == bytes.size() && !unknown) {
    try {
      if (readWholeFile(path) == bytes) return;
    } catch (const ErgoError&) {
      // Unreadable: written again below.
    }
  }
  ReplacingFile::saveBytes(bytes, path);
}
