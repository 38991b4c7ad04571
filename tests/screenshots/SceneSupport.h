#pragma once
// Helpers of the window scenes: the program's catalogues, the scene's language and the grab
// of a window once its pending events have run.
#include <QImage>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "StartupLabels.h"
#include "TErgoStudy.h"
#include "TVclErgoDatabase.h"

#include "Translation.h"

class QWidget;

// Uses the program's catalogues when the screenshot tool's own folder has none.
void useProgramCatalogues();

// The window as drawn after its pending events.
QImage grab(QWidget& window);

// For its lifetime: the program's catalogues in the language ("es" or "en") and the default
// locale of that language (Spanish of Argentina, English of the United States).
class SceneLanguage {
 public:
  explicit SceneLanguage(const std::string& language);

 private:
  i18n::LanguageSwitch languageSwitch;
};

// Study 1 of a data folder, open for the scene's lifetime.
class OpenedStudy {
 public:
  explicit OpenedStudy(const std::filesystem::path& folder)
      : labels((useStartupLabels(), true)),
        database(folder, folder / "DB.ini"),
        study(database.openStudy(1)) {
    if (!study) throw std::runtime_error("no study 1 in " + folder.string());
  }
  ~OpenedStudy() { database.closeStudy(study); }
  TErgoStudy* operator->() const { return study; }

 private:
  bool labels;
  TVclErgoDatabase database;
  TErgoStudy* study;
};
