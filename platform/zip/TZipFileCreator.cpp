/*
 * Builds a zip archive with minizip from the collected paths, in the order they were added.
 * SaveToFile creates the archive, has addMember compress one file after another through a shared
 * buffer, and stores the comment while closing. A failure along the way throws, and the partial
 * archive is closed and deleted before the error goes on to the caller.
 */
#include "TZipFileCreator.h"

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "DosDateTime.h"
#include "ErgoError.h"
#include "Translation.h"
#include "ZipFailure.h"

namespace {

constexpr size_t bufferSize = 16384;
// The zip format keeps the comment's length in 16 bits, so 65535 bytes is the most it can state.
constexpr size_t maxCommentSize = 0xFFFF;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The failure of the call that left errno (cleared before it), naming the file.
[[noreturn]] void fileFailure(const char* pattern, const std::string& path) {
  zipFileFailure(pattern, path, errno);
}

const char* const cannotWrite = i18n::N_("No se puede escribir el archivo \"%s\".");

void addMember(zipFile archive, const std::string& archivePath, const std::string& path,
               std::vector<char>& buffer) {
  // Cleared so that a failure never reports a reason left over from an earlier call.
  errno = 0;
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path.c_str(), "rb"));
  if (!in) fileFailure(i18n::N_("No se puede abrir el archivo \"%s\"."), path);
  zip_fileinfo info{};
  uint32_t dosDateTime = 0;
  if (GetFileDosDateTime(path, dosDateTime)) info.dosDate = dosDateTime;
  const std::string name = std::filesystem::path(path).filename().string();
  if (zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION) != ZIP_OK)
    fileFailure(cannotWrite, archivePath);
  size_t read;
  while ((read = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0) {
    errno = 0;
    if (zipWriteInFileInZip(archive, buffer.data(), static_cast<unsigned>(read)) < 0)
      fileFailure(cannotWrite, archivePath);
  }
  // fread returns 0 both at the end and on an error; only ferror tells them apart.
  if (std::ferror(in.get())) fileFailure(i18n::N_("No se puede leer el archivo \"%s\"."), path);
  errno = 0;
  // Closing writes the last compressed bytes, so a full disk may show only here.
  if (zipCloseFileInZip(archive) != ZIP_OK) fileFailure(cannotWrite, archivePath);
}

}  // namespace

void TZipFileCreator::SaveToFile(const std::string& archivePath) {
  // Checked before zipOpen, which would already have emptied an existing file at the path.
  if (comment.size() > maxCommentSize)
    throw ErgoError(
        i18n::substitute(i18n::_("No se puede escribir el archivo \"%s\": su lista de estudios es "
                                 "demasiado larga."),
                         {archivePath}));
  errno = 0;
  zipFile archive = zipOpen(archivePath.c_str(), APPEND_STATUS_CREATE);
  if (!archive) fileFailure(i18n::N_("No se puede crear el archivo \"%s\"."), archivePath);
  bool closed = false;
  try {
    std::vector<char> buffer(bufferSize);
    for (const std::string& path : files) addMember(archive, archivePath, path, buffer);
    // Set before the call because zipClose releases the handle even when it fails; closing it
    // again in the handler would use freed memory.
    closed = true;
    errno = 0;
    if (zipClose(archive, comment.c_str()) != ZIP_OK) fileFailure(cannotWrite, archivePath);
  } catch (...) {
    if (!closed) zipClose(archive, nullptr);
    std::error_code ignored;
    // The error code overload does not throw, so a failed removal cannot replace the original
    // exception.
    std::filesystem::remove(archivePath, ignored);
    throw;
  }
}
