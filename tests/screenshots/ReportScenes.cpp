// The report options and report texts dialogs over the stored demonstration study, in
// Spanish and in English.
#include <QTableWidget>

#include "Scene.h"
#include "SceneSupport.h"
#include "StartupLabels.h"
#include "TErgoStudy.h"
#include "TFormReportDataEditor.h"
#include "TFormReportOptions.h"
#include "TVclErgoDatabase.h"

namespace {

// The dialog as the report view shows it for study 1 of the demonstration folder.
template <typename Form>
QImage reportDialogScene(const SceneContext& context, const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  useStartupLabels();
  TVclErgoDatabase stored(context.demo, context.demo / "DB.ini");
  ergoDatabase = &stored;
  TErgoStudy* study = stored.openStudy(1);
  QImage image;
  {
    Form dialog;
    if constexpr (std::is_same_v<Form, TFormReportOptions>) {
      dialog.setReportData(study->reportData);
      dialog.enableOptions(true);
    } else {
      dialog.setReportData(study);
    }
    dialog.show();
    image = grab(dialog);
    dialog.reject();
  }
  stored.closeStudy(study);
  ergoDatabase = nullptr;
  return image;
}

const bool registered = [] {
  for (const char* language : {"es", "en"}) {
    SceneRegistration(std::string("report-options-") + language, [language](const SceneContext& context) {
      return reportDialogScene<TFormReportOptions>(context, language);
    });
    SceneRegistration(std::string("report-texts-") + language, [language](const SceneContext& context) {
      return reportDialogScene<TFormReportDataEditor>(context, language);
    });
  }
  return true;
}();

}  // namespace
