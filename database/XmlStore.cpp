/*
 * Moves pugixml documents between disk, memory and text. load maps a file and parse takes text
 * already in memory; both use the same parse options and pass the result to check, which turns a
 * failed parse into XmlParseError. Writing to disk is left to ReplacingFile, while text serializes
 * into a string.
 */
#include "XmlStore.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <string>

#include "ReplacingFile.h"

namespace xmlstore {

namespace {

constexpr unsigned parseOptions = pugi::parse_default;

void check(const pugi::xml_parse_result& result, const std::filesystem::path& file) {
  if (result) return;
  throw XmlParseError(std::string(result.description()) + " at offset " + std::to_string(result.offset) +
                      (file.empty() ? std::string() : " of \"" + file.string() + "\""));
}

}  // namespace

void load(const std::filesystem::path& file, pugi::xml_document& document) {
  // The parser copies the mapped bytes as it converts them from ISO-8859-1.
  const int fd = openForReading(file);
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    const int error = errno;
    ::close(fd);
    throw ErgoError(fileErrorText(FileAction::open, file, error));
  }
  const size_t size = static_cast<size_t>(status.st_size);
  // mmap refuses a length of 0, so an empty file is parsed as "" instead and ends in XmlParseError
  // for want of a document element.
  void* bytes = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  // Taken before close, which may change errno; for a directory EISDIR replaces whatever mmap
  // reported.
  const int error = S_ISDIR(status.st_mode) ? EISDIR : errno;
  ::close(fd);
  if (bytes == MAP_FAILED) throw ErgoError(fileErrorText(FileAction::read, file, error));
  const pugi::xml_parse_result result = document.load_buffer(size > 0 ? bytes : "", size, parseOptions);
  if (bytes) ::munmap(bytes, size);
  check(result, file);
}

void parse(std::string_view text, pugi::xml_document& document) {
  check(document.load_buffer(text.data(), text.size(), parseOptions), {});
}

pugi::xml_node createRoot(pugi::xml_document& document, const char* rootName, bool versioned) {
  // Node handles into the document's former content are invalid after this.
  document.reset();
  pugi::xml_node root = document.append_child(rootName);
  if (versioned) root.append_attribute("version") = "1";
  return root;
}

void save(const pugi::xml_document& document, const std::filesystem::path& file) {
  ReplacingFile::save(document, file);
}

std::string text(const pugi::xml_document& document) {
  std::ostringstream out;
  // With this encoding pugixml names ISO-8859-1 in the XML declaration, from which a later load
  // recognizes it.
  document.save(out, "\t", pugi::format_default, pugi::encoding_latin1);
  return out.str();
}

void saveBytes(std::string_view bytes, const std::filesystem::path& file) {
  ReplacingFile::saveBytes(bytes, file);
}

std::filesystem::path setAside(const std::filesystem::path& file) {
  std::filesystem::path aside = file;
  aside += ".damaged";
  for (int n = 2; std::filesystem::exists(aside); ++n) {
    // Starts again from the plain name so that suffixes do not pile up: with "a.xml.damaged"
    // taken, the next try is "a.xml.damaged.2".
    aside = file;
    aside += ".damaged." + std::to_string(n);
  }
  std::filesystem::rename(file, aside);
  return aside;
}

}  // namespace xmlstore
