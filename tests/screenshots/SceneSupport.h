#pragma once
// Helpers of the window scenes: the program's catalogues, the scene's language and the grab
// of a window once its pending events have run.
#include <QImage>

#include <string>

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
