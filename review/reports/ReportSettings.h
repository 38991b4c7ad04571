#pragma once
// Internal to review/reports: the settings the reports read through the database object
// (empty text and false while there is none), and the filter line both reports print.
#include <string>

namespace reportsettings {

std::string text(const std::string& key);
bool flag(const std::string& key);

// "filter/noise" as stored, "- ", then "sin" or "con" and " línea de base" translated in
// the current language and domain: "notch50hz- con línea de base".
std::string filterText();

}  // namespace reportsettings
