#pragma once
// Internal to the database: reading and writing its XML files. Files are written in
// ISO-8859-1 through a temporary file beside the target that then replaces it, so a
// file is either the old one or the complete new one.
#include <filesystem>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "ErgoError.h"

// The file's content cannot be taken as it is: what it holds contradicts itself.
class DamagedContent : public ErgoError {
 public:
  using ErgoError::ErgoError;
};

// The document is not well-formed XML.
class XmlParseError : public DamagedContent {
 public:
  using DamagedContent::DamagedContent;
};

namespace xmlstore {

// Parses the file; throws ErgoError when it cannot be read, XmlParseError when it
// is not well formed.
void load(const std::filesystem::path& file, pugi::xml_document& document);
// Parses text held in memory; throws XmlParseError when it is not well formed.
void parse(std::string_view text, pugi::xml_document& document);

// A new document whose root element has that name (with version='1' when asked).
pugi::xml_node createRoot(pugi::xml_document& document, const char* rootName, bool versioned);

void save(const pugi::xml_document& document, const std::filesystem::path& file);
// The document as save() writes it.
std::string text(const pugi::xml_document& document);
void saveBytes(std::string_view bytes, const std::filesystem::path& file);

// Moves a file that could not be read out of the way as "<name>.damaged" (or
// ".damaged.2" and so on when taken) and returns its new path.
std::filesystem::path setAside(const std::filesystem::path& file);

}  // namespace xmlstore
