#include "XmlFile.h"

#include "ErgoError.h"

void loadXmlFile(pugi::xml_document& document, const std::string& path, unsigned options) {
  pugi::xml_parse_result result = document.load_file(path.c_str(), options);
  if (!result) throw ErgoError(path + ": " + result.description());
}

void saveXmlFile(const pugi::xml_document& document, const std::string& path) {
  if (!document.save_file(path.c_str(), "\t", pugi::format_default, pugi::encoding_latin1))
    throw ErgoError("error creating file");
}
