/*
 * Asks Qt for the user's generic data and configuration folders, which carry no application name,
 * and returns them as filesystem paths.
 */
#include "UserFolders.h"

#include <QStandardPaths>

namespace {

std::filesystem::path writableLocation(QStandardPaths::StandardLocation location) {
  return QStandardPaths::writableLocation(location).toStdString();
}

}  // namespace

std::filesystem::path userDataFolder() {
  return writableLocation(QStandardPaths::GenericDataLocation);
}

std::filesystem::path userConfigFolder() {
  return writableLocation(QStandardPaths::GenericConfigLocation);
}
