#pragma once
// Save dialogs start in the folder the user last saved a file into (kept in the settings).
#include <QString>

namespace save_folder {

// `fileName` in the folder saved into last; the bare name before any save, or when that
// folder is gone.
QString proposed(const QString& fileName);
// Remembers the folder of a file just saved.
void remember(const QString& savedFile);

}  // namespace save_folder
