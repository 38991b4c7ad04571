#pragma once
// Internal to the study folder: reading and writing the study's XML files.
#include <pugixml.hpp>

#include <string>

// Parses the file at the path (entity references replaced); throws ErgoError with the
// parser's description when the file cannot be read or parsed.
void loadXmlFile(pugi::xml_document& document, const std::string& path,
                 unsigned options = pugi::parse_default);
// Writes the document in ISO-8859-1, replacing any file at the path; throws ErgoError
// "error creating file" when it cannot be written.
void saveXmlFile(const pugi::xml_document& document, const std::string& path);
