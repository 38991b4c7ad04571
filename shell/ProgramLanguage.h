#pragma once
// The language of the user interface: "language/application" when set, otherwise the
// desktop's user-interface language when the program speaks it (English, Spanish,
// Italian, Portuguese), otherwise English.
#include <QLocale>
#include <string>

std::string desktopLanguage(const QLocale& desktop);
std::string applicationLanguage(const std::string& setting, const QLocale& desktop);
