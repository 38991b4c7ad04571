#pragma once
// Internal to the database: one program per data folder. The first database object of a
// process takes an exclusive flock on the data folder itself; the other objects of that
// process on the same folder share it, and it is let go when the last of them goes. The
// kernel releases it when the process ends, a crash included, so a folder is never left
// locked. A process made by fork holds none of its parent's locks and asks anew.
#include <sys/types.h>

#include <filesystem>
#include <utility>

class DataFolderLock {
 public:
  // Raises "La base de datos está en uso por otro programa" with the folder when another
  // process holds it.
  explicit DataFolderLock(const std::filesystem::path& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  std::pair<dev_t, ino_t> folderId;
};
