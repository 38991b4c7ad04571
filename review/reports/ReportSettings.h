#pragma once
// Internal to review/reports: the settings the reports read through the database object
// (empty text and false while there is none), the filter line both reports print, and the
// institution's logo and signature pictures.
#include <string>
#include <vector>

class TfrView;

namespace reportsettings {

std::string text(const std::string& key);
// A working-unit setting, checked (TErgoDatabase::getConfigUnits).
std::string units(const std::string& key);
bool flag(const std::string& key);

// The noise filter and the baseline correction that "filter/noise" and "filter/baseline"
// choose, in words of the current language and domain: "rechazo de 50 Hz, corrección de
// línea de base".
std::string filterText();

// The logo of "institution/logo" into the picture view (left as it is when the setting is
// empty); a file that does not load hides the view and adds its warning.
void loadLogo(TfrView& view, std::vector<std::string>& warnings);
// The signature of "institution/sign" when "institution/printSign" begins with 1, the same
// way; otherwise the view is hidden.
void loadSignature(TfrView& view, std::vector<std::string>& warnings);

}  // namespace reportsettings
