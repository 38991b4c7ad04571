/*
 * Reads zip archives with minizip, whose handle has one current member that naming, sizing and
 * extraction act on. The constructor loads the comment and the member count; an archive without
 * members is parsed by hand and leaves the handle null. ExtractNextFile advances the current
 * member and counts it in `current`, while lookups by name move the handle and leave that count
 * alone. Both ways of extracting end in extractCurrentFile, which checks length and checksum and
 * throws on failure.
 */
#include "TZipFileExtractor.h"

#include <unzip.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <utility>

#include "DosDateTime.h"
#include "ErgoError.h"
#include "Translation.h"
#include "ZipFailure.h"

namespace {

constexpr unsigned bufferSize = 16384;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Closes the member opened for reading on every way out; `close` reports the check.
class OpenMember {
 public:
  // False in `opened` when the member cannot be opened.
  OpenMember(unzFile archive, bool& opened) : archive(archive) {
    opened = unzOpenCurrentFile(archive) == UNZ_OK;
    // Leaves the destructor nothing to close when the open failed.
    if (!opened) this->archive = nullptr;
  }
  ~OpenMember() {
    if (archive) unzCloseCurrentFile(archive);
  }
  // The handle is nulled before the result is known, so the destructor cannot close the member a
  // second time.
  bool close() { return unzCloseCurrentFile(std::exchange(archive, nullptr)) == UNZ_OK; }

 private:
  unzFile archive;
};

// minizip misses the directory end of an archive without members, which starts the
// file: such an archive is read here. The comment of one is set; false when the file is
// not one.
bool readArchiveWithoutMembers(const std::string& path, std::string& comment) {
  // Size of the end record without its comment.
  constexpr size_t endSize = 22;
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // Reads a 16-bit little-endian number: the bytes 5 and 1 give 5 + 256 = 261. It does not check
  // bounds, so the size test below must come before its first use.
  const auto field = [&](size_t at) {
    return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
  };
  if (bytes.size() < endSize || bytes.compare(0, 4, "PK\x05\x06") != 0) return false;
  for (size_t at = 4; at < 20; at += 2)
    if (field(at) != 0) return false;  // disk numbers, member counts, directory size and offset
  // The comment must fill the rest of the file exactly: a file of 30 bytes has to state a comment
  // length of 8.
  if (bytes.size() != endSize + static_cast<size_t>(field(20))) return false;
  comment = bytes.substr(endSize);
  return true;
}

}  // namespace

// Called only for a non-null handle, since unique_ptr skips its deleter on null.
void TZipFileExtractor::ArchiveCloser::operator()(void* archive) const {
  unzClose(archive);
}

TZipFileExtractor::TZipFileExtractor(const std::string& archivePath)
    : archivePath(archivePath), archive(unzOpen(archivePath.c_str())) {
  if (!archive) {
    // A null handle does not tell why opening failed. Opening the file directly separates one that
    // cannot be opened from one whose content minizip does not accept.
    std::ifstream in(archivePath, std::ios::binary);
    if (!in) zipFileFailure(i18n::N_("No se puede abrir el archivo \"%s\"."), archivePath, errno);
    if (!readArchiveWithoutMembers(archivePath, comment))
      throw ErgoError(i18n::substitute(i18n::_("El archivo \"%s\" no es un archivo zip que se pueda leer."),
                                       {archivePath}));
    // fileCount stays 0, which makes GetFileNames and ExtractNextFile return before they touch the
    // null handle.
    return;
  }
  unz_global_info info{};
  if (unzGetGlobalInfo(archive.get(), &info) != UNZ_OK) unreadable();
  fileCount = static_cast<int>(info.number_entry);
  if (info.size_comment > 0) {
    comment.resize(info.size_comment);
    const int read = unzGetGlobalComment(archive.get(), comment.data(), info.size_comment);
    if (read < 0) unreadable();
    // Shrinks the text to the bytes really delivered.
    comment.resize(static_cast<size_t>(read));
  }
}

TZipFileExtractor::~TZipFileExtractor() = default;

void TZipFileExtractor::unreadable() const {
  throw ErgoError(i18n::substitute(
      i18n::_("El archivo \"%s\" está dañado: su contenido zip no se puede leer."), {archivePath}));
}

void TZipFileExtractor::corrupted(const std::string& member) const {
  throw ErgoError(i18n::substitute(
      i18n::_("El archivo \"%s\" está dañado: \"%s\" no sale entero o no pasa su comprobación."),
      {archivePath, member}));
}

std::string TZipFileExtractor::currentName() {
  unz_file_info info{};
  if (unzGetCurrentFileInfo(archive.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) unreadable();
  // The first call gave only the length; the second fills the buffer. The extra byte takes the
  // terminating null and is cut off again: a name of 5 bytes uses a buffer of 6.
  std::string name(info.size_filename + 1, '\0');
  if (unzGetCurrentFileInfo(archive.get(), &info, name.data(), name.size(), nullptr, 0, nullptr, 0) != UNZ_OK)
    unreadable();
  name.resize(name.size() - 1);
  return name;
}

std::vector<std::string> TZipFileExtractor::GetFileNames() {
  std::vector<std::string> names;
  if (fileCount == 0) return names;
  // Saved here and restored at the end, so listing names in the middle of a sequential extraction
  // does not change which member comes next.
  unz_file_pos position{};
  if (unzGetFilePos(archive.get(), &position) != UNZ_OK || unzGoToFirstFile(archive.get()) != UNZ_OK)
    unreadable();
  for (int i = 0; i < fileCount; ++i) {
    // Steps before each name but the first, so the walk never runs past the last member.
    if (i > 0 && unzGoToNextFile(archive.get()) != UNZ_OK) unreadable();
    names.push_back(currentName());
  }
  if (unzGoToFilePos(archive.get(), &position) != UNZ_OK) unreadable();
  return names;
}

std::string TZipFileExtractor::GetNextFilename() {
  return currentName().substr(0, maxNameLength);
}

void TZipFileExtractor::ExtractNextFile(const std::string& targetPath) {
  if (current == fileCount) return;
  extractCurrentFile(targetPath);
  // No step after the last member, where minizip would report the end of the list and it would
  // pass for damage. With 3 members, the call made at `current` 2 only raises the count to 3.
  if (current < fileCount - 1 && unzGoToNextFile(archive.get()) != UNZ_OK) unreadable();
  // Reached only on success: after a throw the count still stands at the member that failed.
  ++current;
}

namespace {

// Makes the member current; names are matched without regard to case (value 2).
bool locate(unzFile archive, const std::string& memberName) {
  constexpr int caseInsensitive = 2;
  return unzLocateFile(archive, memberName.c_str(), caseInsensitive) == UNZ_OK;
}

}  // namespace

std::optional<TZipFileExtractor::FileSizes> TZipFileExtractor::GetFileSizes(const std::string& memberName) {
  if (!locate(archive.get(), memberName)) return std::nullopt;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(archive.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    unreadable();
  return FileSizes{info.compressed_size, info.uncompressed_size};
}

bool TZipFileExtractor::LocateAndExtractFile(const std::string& memberName, const std::string& targetPath,
                                             const std::string& shownTarget) {
  if (!locate(archive.get(), memberName)) return false;
  extractCurrentFile(targetPath, shownTarget);
  return true;
}

// Sizes and name are read and the member is opened before the target is created, so a member that
// cannot be opened leaves an existing target as it was.
void TZipFileExtractor::extractCurrentFile(const std::string& targetPath, const std::string& shownTarget) {
  // Used in messages only; the data always goes to targetPath.
  const std::string& shown = shownTarget.empty() ? targetPath : shownTarget;
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(archive.get(), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
    unreadable();
  const std::string name = currentName();
  bool opened = false;
  OpenMember member(archive.get(), opened);
  if (!opened) unreadable();
  std::unique_ptr<std::FILE, FileCloser> out(std::fopen(targetPath.c_str(), "wb"));
  if (!out) zipFileFailure(i18n::N_("No se puede crear el archivo \"%s\"."), shown, errno);
  std::vector<char> buffer(bufferSize);
  uint64_t total = 0;
  for (;;) {
    const int read = unzReadCurrentFile(archive.get(), buffer.data(), bufferSize);
    if (read < 0) unreadable();
    if (read == 0) break;
    // Tested before writing, so `total` never passes the stated size and the subtraction cannot
    // wrap. With 20000 bytes stated and 16384 written, a piece above 3616 is refused.
    if (static_cast<uint64_t>(read) > info.uncompressed_size - total) corrupted(name);
    if (std::fwrite(buffer.data(), 1, static_cast<size_t>(read), out.get()) != static_cast<size_t>(read))
      zipFileFailure(i18n::N_("No se puede escribir el archivo \"%s\"."), shown, errno);
    total += static_cast<uint64_t>(read);
  }
  // Buffered bytes may fail to reach the disk only at this point, so the result is checked.
  // release() keeps the deleter from closing the file again.
  if (std::fclose(out.release()) != 0)
    zipFileFailure(i18n::N_("No se puede escribir el archivo \"%s\"."), shown, errno);
  // Done after closing, because a later flush would set the write time to now. It also precedes
  // the final check, so a target that fails it carries the member's date too.
  SetFileDosDateTime(targetPath, static_cast<uint32_t>(info.dosDate));
  // close() reports a checksum mismatch, but minizip compares checksums only once all stated bytes
  // were read; the total catches data that ended early.
  if (!member.close() || total != info.uncompressed_size) corrupted(name);
}
