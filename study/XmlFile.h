#pragma once
// Internal to the study folder: reading and writing the study's XML files.
#include <pugixml.hpp>

#include <string>

// Parses the file at the path (entity references replaced); throws ErgoError naming the
// file with the system's reason when it cannot be read, or with the parser's
// description when it is not well formed.
void loadXmlFile(pugi::xml_document& document, const std::string& path,
                 unsigned options = pugi::parse_default);
// Writes the document in ISO-8859-1 beside the path, syncs it and renames it over any
// file there; throws ErgoError naming the file and the reason when it cannot be written.
void saveXmlFile(const pugi::xml_document& document, const std::string& path);
