/*
 * Keeps the folder of the last saved file as a configuration string of ergoDatabase; without a
 * database, proposed returns the bare file name and remember does nothing.
 */
#include "SaveFolder.h"

#include <QDir>
#include <QFileInfo>

#include "TErgoDatabase.h"

namespace {

constexpr const char* lastFolderKey = "folders/lastSave";

}  // namespace

namespace save_folder {

QString proposed(const QString& fileName) {
  if (!ergoDatabase) return fileName;
  const QString folder = QString::fromStdString(ergoDatabase->getConfigString(lastFolderKey));
  // isDir also turns down a path that now names a plain file.
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? QDir(folder).filePath(fileName) : fileName;
}

void remember(const QString& savedFile) {
  if (ergoDatabase)
    ergoDatabase->setConfigString(lastFolderKey, QFileInfo(savedFile).absolutePath().toStdString());
}

}  // namespace save_folder
