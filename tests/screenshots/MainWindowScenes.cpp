// The program's main window as it starts on an empty data folder, in Spanish and in English,
// and with the demonstration study open in its study window, whole and split.
#include <QAction>
#include <QStatusBar>
#include <filesystem>

#include "IniSettings.h"
#include "ProgramForms.h"
#include "Scene.h"
#include "SceneSupport.h"
#include "StartupLabels.h"
#include "TMainForm.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

namespace {

QImage mainWindowScene(const std::string& language, const std::filesystem::path& studies,
                       const char* view = nullptr) {
  const SceneLanguage sceneLanguage(language);
  TempDir folder;
  IniSettings::setRoot(folder / "settings");
  IniSettings(IniSettings::fileForKey(TVclErgoDatabase::settingsKey))
      .write("Config", "language/application", language);
  qputenv("XDG_DATA_HOME", QByteArray::fromStdString((folder / "data").string()));
  if (!studies.empty()) {
    std::filesystem::create_directories(TVclErgoDatabase::defaultDataFolder());
    std::filesystem::copy(studies, TVclErgoDatabase::defaultDataFolder(),
                          std::filesystem::copy_options::recursive);
  }
  useStartupLabels();
  createProgramForms();
  MainForm->resize(1280, 800);
  MainForm->show();
  if (!studies.empty()) MainForm->openStudyWindow(ergoDatabase->openStudy(1));
  if (view) MainForm->action(view)->trigger();
  MainForm->statusBar()->showMessage(
      MainForm->action(studies.empty() ? "FileNew" : "ShowReport")->statusTip());
  const QImage image = grab(*MainForm);
  destroyProgramForms();
  return image;
}

const SceneRegistration spanish("main-window-es",
                                [](const SceneContext&) { return mainWindowScene("es", {}); });
const SceneRegistration english("main-window-en",
                                [](const SceneContext&) { return mainWindowScene("en", {}); });
const SceneRegistration report("main-window-report-es", [](const SceneContext& context) {
  return mainWindowScene("es", context.demo, "ShowReport");
});
const SceneRegistration study("main-window-study-es", [](const SceneContext& context) {
  return mainWindowScene("es", context.demo);
});
// The study window split: the averaged beats over the ECG view at its least height, whose
// stage panel and tool bar are then the most crowded, in the four languages.
const bool split = [] {
  for (const char* language : {"es", "en", "it", "pt"})
    SceneRegistration(std::string("main-window-study-split-") + language,
                      [language](const SceneContext& context) {
                        return mainWindowScene(language, context.demo, "ShowAverages");
                      });
  return true;
}();

}  // namespace
