// The capture-screen configuration of the live test window over the stored demonstration
// study's engine: lead III cleared (its column boxes disabled), monitor 1 on the limb
// leads, monitor 2 on the precordial leads, CM5 shown; in Spanish and in English.
#include <QWidget>

#include "Scene.h"
#include "SceneDatabase.h"
#include "SceneSupport.h"
#include "TErgoManager.h"
#include "TSessionConfig.h"
#include "TSignalMonitorDisplay.h"
#include "TSimRealTimeSourceDouble.h"

namespace {

QImage captureConfigScene(const SceneContext& context, const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  SceneDatabase scene;
  const OpenedStudy study(context.demo);
  TSimRealTimeSourceDouble source(ONDRELIX_SOURCE_DIR "/livetest/demo.ecg", 13, 250, 1.0, 2, 10, 0);
  TErgoManager engine(&source, study.operator->(), study->protocol.get(), nullptr, scene.database,
                      scene.database);
  engine.setLeadCleared(2, 1);
  QWidget window;
  auto* monitor1 = new TSignalMonitorDisplay(&window);
  auto* monitor2 = new TSignalMonitorDisplay(&window);
  for (int lead = 0; lead < TSessionConfig::leadCount; ++lead) {
    monitor1->setVisibleChannel(lead, lead < 6 && lead != 2);
    monitor2->setVisibleChannel(lead, lead >= 6);
  }
  TSessionConfig dialog(&window, monitor2, monitor1, &engine);
  dialog.setCM5Visible(true);
  dialog.show();
  return grab(dialog);
}

const SceneRegistration scenes[] = {
    {"capture-config-es", [](const SceneContext& context) { return captureConfigScene(context, "es"); }},
    {"capture-config-en", [](const SceneContext& context) { return captureConfigScene(context, "en"); }},
};

}  // namespace
