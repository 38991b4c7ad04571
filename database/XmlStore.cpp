#include "XmlStore.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <string>

namespace xmlstore {

namespace {

constexpr unsigned parseOptions = pugi::parse_default;

[[noreturn]] void failCreate(const std::filesystem::path& file, int error) {
  throw ErgoError("Cannot create file \"" + file.string() + "\". " + std::strerror(error));
}

// A file written beside its target and moved over it once complete.
class ReplacingFile : public pugi::xml_writer {
 public:
  explicit ReplacingFile(const std::filesystem::path& target) : target(target), temporary(target) {
    temporary += ".new";
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) failCreate(target, errno);
  }
  ~ReplacingFile() override {
    if (fd >= 0) ::close(fd);
    if (!committed) ::unlink(temporary.c_str());
  }

  void write(const void* data, size_t size) override {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0 && error == 0) {
      const ssize_t written = ::write(fd, bytes, size);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        error = written < 0 ? errno : EIO;
        break;
      }
      bytes += written;
      size -= static_cast<size_t>(written);
    }
  }

  void commit() {
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    const int closed = ::close(fd);
    fd = -1;
    if (error == 0 && closed != 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) failCreate(target, error);
    committed = true;
  }

 private:
  std::filesystem::path target;
  std::filesystem::path temporary;
  int fd = -1;
  int error = 0;
  bool committed = false;
};

void check(const pugi::xml_parse_result& result, const std::filesystem::path& file) {
  if (result) return;
  throw XmlParseError(std::string(result.description()) + " at offset " + std::to_string(result.offset) +
                      (file.empty() ? std::string() : " of \"" + file.string() + "\""));
}

}  // namespace

void load(const std::filesystem::path& file, pugi::xml_document& document) {
  // The parser copies the mapped bytes as it converts them from ISO-8859-1.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    if (fd >= 0) ::close(fd);
    throw ErgoError("Cannot open file \"" + file.string() + "\"");
  }
  const size_t size = static_cast<size_t>(status.st_size);
  void* bytes = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  ::close(fd);
  if (bytes == MAP_FAILED) throw ErgoError("Cannot open file \"" + file.string() + "\"");
  const pugi::xml_parse_result result = document.load_buffer(size > 0 ? bytes : "", size, parseOptions);
  if (bytes) ::munmap(bytes, size);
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
  ReplacingFile out(file);
  document.save(out, "\t", pugi::format_default, pugi::encoding_latin1);
  out.commit();
}

std::string text(const pugi::xml_document& document) {
  std::ostringstream out;
  document.save(out, "\t", pugi::format_default, pugi::encoding_latin1);
  return out.str();
}

void saveBytes(std::string_view bytes, const std::filesystem::path& file) {
  ReplacingFile out(file);
  out.write(bytes.data(), bytes.size());
  out.commit();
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
