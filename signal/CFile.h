#pragma once
// Internal to the file kinds: an open C stream, closed when the handle goes, and the
// failures of their files as messages that name the file and the system's reason.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <system_error>

#include "ErgoError.h"

struct CFileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using CFile = std::unique_ptr<std::FILE, CFileCloser>;

// Opens without a stream buffer: each write reaches the system at once, so a write that
// fails leaves nothing behind in the stream to be written later.
inline CFile openFile(const std::string& path, const char* mode) {
  CFile file(std::fopen(path.c_str(), mode));
  if (file) std::setvbuf(file.get(), nullptr, _IONBF, 0);
  return file;
}

// Opens an existing file for reading and writing, or for reading alone when writing is
// not allowed (a read-only file or file system): its writes then fail and say so.
inline CFile openExisting(const std::string& path) {
  CFile file = openFile(path, "rb+");
  if (!file && (errno == EACCES || errno == EPERM || errno == EROFS)) file = openFile(path, "rb");
  return file;
}

// True when the file's name was removed while it was open: what is written to it then
// is lost when it is closed. Sets errno to ENOENT when so.
inline bool isRemoved(std::FILE* file) {
  struct stat status {};
  if (fstat(fileno(file), &status) != 0 || status.st_nlink > 0) return false;
  errno = ENOENT;
  return true;
}

// The size of the open file, -1 when the system cannot tell.
inline long fileSize(std::FILE* file) {
  struct stat status {};
  return fstat(fileno(file), &status) == 0 ? static_cast<long>(status.st_size) : -1;
}

// Cuts the file to `length` bytes; false when the system refused.
inline bool cutFile(std::FILE* file, long length) {
  std::clearerr(file);
  return ftruncate(fileno(file), length) == 0;
}

// "<what> <path>: <reason>", the reason being that of `error` (an errno value; 0, as
// left by a call that failed without saying why, counts as an I/O error).
inline ErgoError fileError(const std::string& what, const std::string& path, int error) {
  return ErgoError(what + " " + path + ": " + std::generic_category().message(error ? error : EIO));
}
