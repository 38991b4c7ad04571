#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>

#include "ErgoError.h"
#include "ReplacingFile.h"
#include "Translation.h"

namespace {

struct Held {
  pid_t owner;
  int fd;
  int users;
};

// The folders locked by this process, by device and inode. A lock belongs to the
// process, so its registry is process-wide; an entry whose owner is another process
// was inherited through fork and holds nothing for this one.
std::mutex registryMutex;
std::map<std::pair<dev_t, ino_t>, Held> registry;

}  // namespace

DataFolderLock::DataFolderLock(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  struct stat status {};
  if (fd < 0 || ::fstat(fd, &status) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    throw ErgoError(fileErrorText(FileAction::lock, folder, error));
  }
  folderId = {status.st_dev, status.st_ino};
  const std::lock_guard guard(registryMutex);
  const auto found = registry.find(folderId);
  if (found != registry.end() && found->second.owner == ::getpid()) {
    ::close(fd);
    ++found->second.users;
    return;
  }
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EINTR) continue;
    ::close(fd);
    if (error == EWOULDBLOCK)
      throw ErgoError(i18n::substitute(i18n::_("La base de datos está en uso por otro programa (\"%s\")"),
                                       {folder.string()}));
    throw ErgoError(fileErrorText(FileAction::lock, folder, error));
  }
  registry[folderId] = {::getpid(), fd, 1};
}

DataFolderLock::~DataFolderLock() {
  const std::lock_guard guard(registryMutex);
  const auto found = registry.find(folderId);
  if (found == registry.end() || found->second.owner != ::getpid() || --found->second.users > 0) return;
  ::close(found->second.fd);
  registry.erase(found);
}
