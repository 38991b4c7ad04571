// The protocol editor on the Bruce protocol and on a new ramp protocol (with the ramp frame's
// defaults for a patient of 40), and the stage dialog on an exercise stage, in Spanish and
// in English; the editor also on the built-in resting ECG in English and Portuguese.
#include <QComboBox>
#include <QRadioButton>
#include <QTableWidget>

#include "Scene.h"
#include "SceneDatabase.h"
#include "SceneSupport.h"
#include "TFormProtocolEdit.h"
#include "TFormProtocolStageEdit.h"

namespace {

// The protocol of that type and stored name, its stage selected.
QImage protocolEditorScene(const std::string& language, int type = 0, const char* name = "Bruce",
                           int stage = 2) {
  const SceneLanguage sceneLanguage(language);
  SceneDatabase scene;
  TFormProtocolEdit editor;
  auto* types = editor.findChild<QComboBox*>("cbTypeList");
  types->setCurrentIndex(type);
  auto* names = editor.findChild<QComboBox*>("cbProtocolList");
  names->setCurrentIndex(names->findData(QString(name)));
  editor.findChild<QTableWidget*>("lvStages")->selectRow(stage);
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
    {"protocol-editor-ecg-en", [](const SceneContext&) { return protocolEditorScene("en", 2, "ECG", 0); }},
    {"protocol-editor-ecg-pt", [](const SceneContext&) { return protocolEditorScene("pt", 2, "ECG", 0); }},
    {"protocol-ramp-es", [](const SceneContext&) { return rampScene("es"); }},
    {"protocol-ramp-en", [](const SceneContext&) { return rampScene("en"); }},
    {"protocol-stage-es", [](const SceneContext&) { return stageScene("es"); }},
    {"protocol-stage-en", [](const SceneContext&) { return stageScene("en"); }},
};

}  // namespace
