// The protocol editor on the Bruce protocol and on a new ramp protocol (with the ramp frame's
// defaults for a patient of 40), and the stage dialog on an exercise stage, in Spanish and
// in English.
#include <QComboBox>
#include <QRadioButton>
#include <QTableWidget>

#include "Scene.h"
#include "SceneDatabase.h"
#include "SceneSupport.h"
#include "TFormProtocolEdit.h"
#include "TFormProtocolStageEdit.h"

namespace {

QImage protocolEditorScene(const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  SceneDatabase scene;
  TFormProtocolEdit editor;
  auto* types = editor.findChild<QComboBox*>("cbTypeList");
  types->setCurrentIndex(0);
  auto* names = editor.findChild<QComboBox*>("cbProtocolList");
  names->setCurrentIndex(names->findData(QString("Bruce")));
  editor.findChild<QTableWidget*>("lvStages")->selectRow(2);
  editor.show();
  return grab(editor);
}

QImage rampScene(const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  SceneDatabase scene;
  TFormProtocolEdit editor;
  editor.findChild<QComboBox*>("cbTypeList")->setCurrentIndex(0);
  editor.findChild<QComboBox*>("cbProtocolList")
      ->setCurrentIndex(editor.findChild<QComboBox*>("cbProtocolList")->findData(QString("Ramp")));
  editor.show();
  return grab(editor);
}

QImage stageScene(const std::string& language) {
  const SceneLanguage sceneLanguage(language);
  SceneDatabase scene;
  TFormProtocolStageEdit dialog;
  dialog.protocolType = 0;
  dialog.phase = 1;
  dialog.duration = 180;
  dialog.speed = 5.4;
  dialog.incline = 14;
  dialog.comment = "Bruce, etapa 3";
  dialog.printStage = true;
  dialog.show();
  return grab(dialog);
}

const SceneRegistration scenes[] = {
    {"protocol-editor-es", [](const SceneContext&) { return protocolEditorScene("es"); }},
    {"protocol-editor-en", [](const SceneContext&) { return protocolEditorScene("en"); }},
    {"protocol-ramp-es", [](const SceneContext&) { return rampScene("es"); }},
    {"protocol-ramp-en", [](const SceneContext&) { return rampScene("en"); }},
    {"protocol-stage-es", [](const SceneContext&) { return stageScene("es"); }},
    {"protocol-stage-en", [](const SceneContext&) { return stageScene("en"); }},
};

}  // namespace
