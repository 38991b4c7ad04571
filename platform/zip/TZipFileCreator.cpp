#include "TZipFileCreator.h"

#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "DosDateTime.h"
#include "ErgoError.h"

namespace {

constexpr size_t bufferSize = 16384;
constexpr size_t maxCommentSize = 0xFFFF;
const char* const cannotWrite = "Cannot write zip file";

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

void addMember(zipFile archive, const std::string& path, std::vector<char>& buffer) {
  std::unique_ptr<std::FILE, FileCloser> in(std::fopen(path.c_str(), "rb"));
  if (!in) throw ErgoError("Cannot open file \"" + path + "\"");
  zip_fileinfo info{};
  uint32_t dosDateTime = 0;
  if (GetFileDosDateTime(path, dosDateTime)) info.dosDate = dosDateTime;
  const std::string name = std::filesystem::path(path).filename().string();
  if (zipOpenNewFileInZip(archive, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION) != ZIP_OK)
    throw ErgoError(cannotWrite);
  size_t read;
  while ((read = std::fread(buffer.data(), 1, buffer.size(), in.get())) > 0)
    if (zipWriteInFileInZip(archive, buffer.data(), static_cast<unsigned>(read)) < 0)
      throw ErgoError(cannotWrite);
  if (std::ferror(in.get())) throw ErgoError("Cannot read file \"" + path + "\"");
  if (zipCloseFileInZip(archive) != ZIP_OK) throw ErgoError(cannotWrite);
}

}  // namespace

void TZipFileCreator::SaveToFile(const std::string& archivePath) {
  if (comment.size() > maxCommentSize) throw ErgoError(cannotWrite);
  zipFile archive = zipOpen(archivePath.c_str(), APPEND_STATUS_CREATE);
  if (!archive) throw ErgoError("Cannot create zip file");
  bool closed = false;
  try {
    std::vector<char> buffer(bufferSize);
    for (const std::string& path : files) addMember(archive, path, buffer);
    closed = true;
    if (zipClose(archive, comment.c_str()) != ZIP_OK) throw ErgoError(cannotWrite);
  } catch (...) {
    if (!closed) zipClose(archive, nullptr);
    std::error_code ignored;
    std::filesystem::remove(archivePath, ignored);
    throw;
  }
}
