/*
 * Chooses a language code, with a non-empty setting winning over the desktop.
 */
#include "ProgramLanguage.h"

std::string desktopLanguage(const QLocale& desktop) {
  // The country plays no part: pt_BR and pt_PT both give "pt".
  switch (desktop.language()) {
    case QLocale::Spanish:
      return "es";
    case QLocale::Italian:
      return "it";
    case QLocale::Portuguese:
      return "pt";
    default:
      return "en";
  }
}

std::string applicationLanguage(const std::string& setting, const QLocale& desktop) {
  return setting.empty() ? desktopLanguage(desktop) : setting;
}
