/*
 * Reads a file whole and parses it from memory, turning parse failures into an ErgoError that
 * starts with the path; writing goes through ReplacingFile.
 */
#include "XmlFile.h"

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
