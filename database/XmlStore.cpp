#include "XmlStore.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace xmlstore {

namespace {

constexpr unsigned parseOptions = pugi::parse_default;

[[noreturn]] void failCreate(const std::filesystem::path& file, int error) {
  throw ErgoError("Cannot create file \"" + file.string() + "\". " + std::strerror(error));
}

class StringWriter : public pugi::xml_writer {
 public:
  std::string bytes;
  void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
};

void check(const pugi::xml_parse_result& result, const std::filesystem::path& file) {
  if (result) return;
  throw XmlParseError(std::string(result.description()) + " at offset " + std::to_string(result.offset) +
                      (file.empty() ? std::string() : " of \"" + file.string() + "\""));
}

}  // namespace

void load(const std::filesystem::path& file, pugi::xml_document& document) {
  const pugi::xml_parse_result result = document.load_file(file.c_str(), parseOptions);
  if (result.status == pugi::status_file_not_found || result.status == pugi::status_io_error)
    throw ErgoError("Cannot open file \"" + file.string() + "\"");
  check(result, file);
}

void parse(std::string_view text, pugi::xml_document& document) {
  check(document.load_buffer(text.data(), text.size(), parseOptions), {});
}

pugi::xml_node createRoot(pugi::xml_document& document, const char* rootName, bool versioned) {
  document.reset();
  pugi::xml_node root = document.append_child(rootName);
  if (versioned) root.append_attribute("version") = "1";
  return root;
}

void save(const pugi::xml_document& document, const std::filesystem::path& file) {
  StringWriter writer;
  document.save(writer, "\t", pugi::format_default, pugi::encoding_latin1);
  saveBytes(writer.bytes, file);
}

void saveBytes(std::string_view bytes, const std::filesystem::path& file) {
  std::filesystem::path temporary = file;
  temporary += ".new";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) failCreate(file, errno);
  const char* data = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = errno;
      ::close(fd);
      ::unlink(temporary.c_str());
      failCreate(file, error);
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  const int syncError = ::fsync(fd) == 0 ? 0 : errno;
  if (::close(fd) != 0 || syncError != 0) {
    const int error = syncError != 0 ? syncError : errno;
    ::unlink(temporary.c_str());
    failCreate(file, error);
  }
  if (::rename(temporary.c_str(), file.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    failCreate(file, error);
  }
}

std::filesystem::path setAside(const std::filesystem::path& file) {
  std::filesystem::path aside = file;
  aside += ".damaged";
  for (int n = 2; std::filesystem::exists(aside); ++n) {
    aside = file;
    aside += ".damaged." + std::to_string(n);
  }
  std::filesystem::rename(file, aside);
  return aside;
}

}  // namespace xmlstore
