/*
 * Reads report settings through the global database object and turns some of them into what a page
 * prints: a filter line and two pictures. Without a database the three readers give empty text or
 * false, so the functions built on them need no check of their own. Both picture loaders share one
 * routine, which records a failure as a translated message in the caller's list.
 */
#include "ReportSettings.h"

#include <algorithm>

#include "TErgoDatabase.h"
#include "TfrPictureView.h"
#include "Translation.h"

namespace reportsettings {

std::string text(const std::string& key) {
  return ergoDatabase ? ergoDatabase->getConfigString(key) : std::string();
}

std::string units(const std::string& key) {
  return ergoDatabase ? ergoDatabase->getConfigUnits(key) : std::string();
}

bool flag(const std::string& key) {
  return ergoDatabase && ergoDatabase->getConfigBool(key);
}

std::string filterText() {
  using i18n::DN_;
  // As the filter stages read the settings: another noise value filters nothing, and only
  // "yes" corrects the baseline.
  const std::string noise = text("filter/noise");
  // The texts are only marked here and translated in the return, so the choice itself works on the
  // Spanish source texts.
  const char* filter = DN_("ErgoReport", "sin filtro de ruido");
  if (noise == "notch50hz")
    filter = DN_("ErgoReport", "rechazo de 50 Hz");
  else if (noise == "notch60hz")
    filter = DN_("ErgoReport", "rechazo de 60 Hz");
  else if (noise == "lowpass35hz")
    filter = DN_("ErgoReport", "pasa bajos de 35 Hz");
  const char* baseline = text("filter/baseline") == "yes"
                             ? DN_("ErgoReport", "corrección de línea de base")
                             : DN_("ErgoReport", "sin corrección de línea de base");
  return i18n::_(filter) + ", " + i18n::_(baseline);
}

namespace {

void loadPicture(TfrView& view, const std::string& key, const char* warning,
                 std::vector<std::string>& warnings) {
  const std::string path = text(key);
  if (path.empty()) return;
  auto& picture = static_cast<TfrPictureView&>(view);
  // Visible is set on success as well, so a view hidden by an earlier failure shows again once its
  // file loads.
  picture.Visible = picture.LoadFromFile(path);
  // A picture built again for each page its band continues on warns once.
  const std::string message = i18n::_(warning) + path;
  if (!picture.Visible && std::find(warnings.begin(), warnings.end(), message) == warnings.end())
    warnings.push_back(message);
}

}  // namespace

void loadLogo(TfrView& view, std::vector<std::string>& warnings) {
  loadPicture(
      view, "institution/logo",
      i18n::DN_("ErgoReport", "Advertencia: no se pudo abrir el archivo con el logo de la institución: "),
      warnings);
}

void loadSignature(TfrView& view, std::vector<std::string>& warnings) {
  // rfind with position 0 compares only the first character: "1" and "10" pass, while "01" and an
  // empty setting hide the view.
  if (text("institution/printSign").rfind('1', 0) != 0) {
    view.Visible = false;
    return;
  }
  loadPicture(
      view, "institution/sign",
      i18n::DN_("ErgoReport", "Advertencia: no se pudo abrir el archivo con la imagen de la rúbrica: "),
      warnings);
}

}  // namespace reportsettings
