// The settings dialogs, the about box and the acquisition-device and exercise-machine
// dialogs, in the four languages; the colour dialog over the stored MIT-BIH 119 study.
#include <QListWidget>
#include <QRadioButton>

#include "Scene.h"
#include "SceneDatabase.h"
#include "SceneSupport.h"
#include "StartupLabels.h"
#include "TAboutBox.h"
#include "TFormColorCodeConfig.h"
#include "TFormControllerConfig.h"
#include "TFormFilterConfig.h"
#include "TFormLanguageConfig.h"
#include "TFormSTCalcConfig.h"
#include "TFormSourceConfig.h"
#include "TFormWorkingUnitsConfig.h"

namespace {

// The dialog as shown over a database whose settings hold the values.
template <typename Form>
QImage settingsScene(const std::string& language,
                     std::initializer_list<std::pair<const char*, const char*>> settings = {}) {
  // Declared first so that the language is in place before the dialog creates its texts, and is
  // released last.
  const SceneLanguage sceneLanguage(language);
  SceneDatabase scene;
  // The values are stored before the dialog is constructed, so they are there whether it reads
  // them on construction or when shown.
  for (const auto& [key, value] : settings) scene.database.setConfigString(key, value);
  Form dialog;
  dialog.show();
  QImage image = grab(dialog);
  dialog.hide();
  return image;
}

// The second point colour chosen, the strip showing the study's first three seconds.
QImage colorScene(const SceneContext& context, const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  useStartupLabels();
  TVclErgoDatabase stored(context.mitdb119, context.mitdb119 / "DB.ini");
  // The dialog finds its database through this global, so it has to be set before the dialog is
  // constructed.
  ergoDatabase = &stored;
  QImage image;
  {
    // The inner block destroys the dialog while `ergoDatabase` still points to the open database.
    TFormColorCodeConfig dialog;
    dialog.show();
    // Rows count from 0, so this selects the third item. The lookup depends on the list keeping
    // this object name.
    dialog.findChild<QListWidget*>("listColors1")->setCurrentRow(2);
    image = grab(dialog);
    dialog.reject();
  }
  ergoDatabase = nullptr;
  return image;
}

// Registers one scene per language, such as "about-box-es" and "about-box-it". The renderer is a
// plain function pointer, so only lambdas without captures can be passed. The language pointer may
// be kept after the loop because it points to a string literal.
void registerAll(const char* name, QImage (*render)(const std::string&)) {
  for (const char* language : {"es", "en", "it", "pt"})
    SceneRegistration(std::string(name) + "-" + language,
                      [render, language](const SceneContext&) { return render(language); });
}

// The lambda is called on the spot, so the registrations run during static initialisation; the
// bool exists only to trigger them.
const bool registered = [] {
  registerAll("filter-settings",
              [](const std::string& language) { return settingsScene<TFormFilterConfig>(language); });
  registerAll("st-calculation-settings",
              [](const std::string& language) { return settingsScene<TFormSTCalcConfig>(language); });
  registerAll("working-units-settings", [](const std::string& language) {
    return settingsScene<TFormWorkingUnitsConfig>(language, {{"workingUnits/ergometerWorkload", "watts"}});
  });
  registerAll("language-settings", [](const std::string& language) {
    // The report language stays Italian in all four scenes while the dialog's own language
    // changes.
    return settingsScene<TFormLanguageConfig>(language, {{"language/report", "it"}});
  });
  registerAll("about-box", [](const std::string& language) { return settingsScene<TAboutBox>(language); });
  registerAll("acquisition-device", [](const std::string& language) {
    return settingsScene<TFormSourceConfig>(language, {{"adquisition/source", "DEMO"}, {"show/CM5", "1"}});
  });
  registerAll("exercise-machine", [](const std::string& language) {
    return settingsScene<TFormControllerConfig>(
        language, {{"controller/type", "trackmasterTreadmill"}, {"controller/port", "COM2"}});
  });
  return true;
}();

// These scenes need the context for the stored study, which a registerAll renderer does not
// receive, so they are registered one by one.
const SceneRegistration colorsEs("beat-colours-es",
                                 [](const SceneContext& context) { return colorScene(context, "es"); });
const SceneRegistration colorsEn("beat-colours-en",
                                 [](const SceneContext& context) { return colorScene(context, "en"); });

}  // namespace
