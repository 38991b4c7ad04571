/*
 * Replaces files by writing a temporary and renaming it, and reads files with failures raised as
 * ErgoError. Writing runs constructor, write(), then commit(); write() only remembers an error, so
 * a caller learns of it from commit(). Without a successful commit() the destructor deletes the
 * temporary. Reading goes from readWholeFile() through readFileStart() to openForReading(), and
 * both directions word their errors with fileErrorText().
 */
#include "ReplacingFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "ErgoError.h"
#include "SystemReason.h"
#include "Translation.h"

ReplacingFile::ReplacingFile(const std::filesystem::path& target) : target(target), temporary(target) {
  // Staying in the target's folder keeps both names on one file system, which rename() needs.
  temporary += ".new";
  fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw ErgoError(fileErrorText(FileAction::create, target, errno));
}

ReplacingFile::~ReplacingFile() {
  if (fd >= 0) ::close(fd);
  if (!committed) ::unlink(temporary.c_str());
}

void ReplacingFile::write(const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  // write() may accept fewer bytes than asked, so the loop advances until none remain. Once an
  // error is stored, later calls write nothing.
  while (size > 0 && error == 0) {
    const ssize_t written = ::write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A return of 0 sets no errno, so EIO stands in for it.
      error = written < 0 ? errno : EIO;
      break;
    }
    bytes += written;
    size -= static_cast<size_t>(written);
  }
}

void ReplacingFile::commit() {
  // The data is synced before the rename, so that the target's name does not come to point at
  // contents still unwritten after a crash.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  const int closed = ::close(fd);
  // Cleared even when close() fails, so the destructor does not close the same number again. It
  // also means commit() can succeed only once per object.
  fd = -1;
  if (error == 0 && closed != 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  if (error != 0) throw ErgoError(fileErrorText(FileAction::create, target, error));
  committed = true;
}

void ReplacingFile::save(const pugi::xml_document& document, const std::filesystem::path& file) {
  ReplacingFile out(file);
  document.save(out, "\t", pugi::format_default, pugi::encoding_latin1);
  out.commit();
}

void ReplacingFile::saveBytes(std::string_view bytes, const std::filesystem::path& file) {
  ReplacingFile out(file);
  out.write(bytes.data(), bytes.size());
  out.commit();
}

std::string fileErrorText(FileAction action, const std::filesystem::path& file, int error) {
  // Indexed by the FileAction value, so the order must match the enum: open, read, create, lock.
  static constexpr const char* patterns[] = {
      i18n::N_("No se puede abrir el archivo \"%s\"."),
      i18n::N_("No se puede leer el archivo \"%s\"."),
      i18n::N_("No se puede crear el archivo \"%s\"."),
      i18n::N_("No se puede bloquear la carpeta \"%s\"."),
  };
  std::string text = i18n::substitute(i18n::_(patterns[static_cast<int>(action)]), {file.string()});
  if (error != 0) text += " " + i18n::systemReason(error);
  return text;
}

int openForReading(const std::filesystem::path& file) {
  // Without blocking: opening a pipe for reading waits for a writer.
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw ErgoError(fileErrorText(FileAction::open, file, errno));
  struct stat status {};
  const bool stated = ::fstat(fd, &status) == 0;
  // Saved at once because close() may overwrite errno.
  const int error = errno;
  // A folder passes this check; reading from it then fails with the system's own reason.
  if (!stated || (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))) {
    ::close(fd);
    throw ErgoError(stated
                        ? fileErrorText(FileAction::open, file, 0) + " " + i18n::_("No es un archivo común.")
                        : fileErrorText(FileAction::open, file, error));
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string readFileStart(const std::filesystem::path& file, size_t limit) {
  const int fd = openForReading(file);
  std::string bytes;
  char block[65536];
  while (bytes.size() < limit) {
    // Asking for no more than what is left keeps the result within limit: with 70000, a full first
    // block of 65536 leaves 4464.
    const ssize_t read = ::read(fd, block, std::min(sizeof block, limit - bytes.size()));
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) {
      const int error = errno;
      ::close(fd);
      throw ErgoError(fileErrorText(FileAction::read, file, error));
    }
    if (read == 0) break;
    bytes.append(block, static_cast<size_t>(read));
  }
  ::close(fd);
  return bytes;
}

std::string readWholeFile(const std::filesystem::path& file) {
  return readFileStart(file, std::numeric_limits<size_t>::max());
}
