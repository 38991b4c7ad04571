/*
 * Prepares catalogues, locale and language for a window scene, then grabs the window as an image.
 */
#include "SceneSupport.h"

#include <QCoreApplication>
#include <QLocale>
#include <QWidget>

#include <filesystem>

namespace {

// Sets what the language's catalogue switch expects to be in place before it.
const std::string& prepared(const std::string& language) {
  useProgramCatalogues();
  // Any language but "es" gets the United States locale, so "it" and "pt" scenes do too.
  QLocale::setDefault(language == "es" ? QLocale(QLocale::Spanish, QLocale::Argentina)
                                       : QLocale(QLocale::English, QLocale::UnitedStates));
  return language;
}

}  // namespace

void useProgramCatalogues() {
  const auto beside = std::filesystem::path(QCoreApplication::applicationDirPath().toStdString());
  if (std::filesystem::exists(i18n::localeFolder() / "en")) return;
  i18n::setLocaleFolder(beside / ".." / ".." / "bin" / "locale");
}

QImage grab(QWidget& window) {
  // Handling an event can post new ones, such as a repaint after a layout, hence several rounds.
  for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
  return window.grab().toImage();
}

// prepared() runs while the argument is evaluated, so before the switch is constructed.
SceneLanguage::SceneLanguage(const std::string& language) : languageSwitch(prepared(language), "default") {}
