#pragma once
// The protocol table: browses the protocol catalogue by type, edits the stages of a protocol
// or the parameters of a ramp, creates, saves and deletes protocols, and keeps on screen the
// working protocol that the next stress test copies (at start, the protocol chosen when the
// editor last closed with "Aceptar", else the catalogue's "ECG").
// The list shows the names translated and keeps each stored name as the entry's data.
#include <QDialog>
#include <QString>

#include <memory>
#include <string>
#include <utility>

#include "TErgoProtocol.h"

class QPushButton;
class QAction;
class TFrameRampConfig;

namespace Ui {
class TFormProtocolEdit;
}

class TFormProtocolEdit : public QDialog {
  Q_OBJECT
 public:
  static constexpr const char* registryKey = "Software\\Dorlenta\\Ondrelix ECG";
  static constexpr const char* settingsSection = "FormProtocolEdit";

  explicit TFormProtocolEdit(QWidget* owner = nullptr);
  ~TFormProtocolEdit() override;

  TErgoProtocol protocol;                 // the working protocol, which a new test copies
  std::string protocolName;               // the name on screen
  int selectedType = TErgoProtocol::ecg;  // index of the type list, a TErgoProtocol::Type
  int newMode = 0;                        // mode of a new protocol: 0 stages, 1 ramp
  bool newAutoPrint = false;
  bool modified = false;  // unsaved changes

  TFrameRampConfig* rampFrame() const;

  // Stage orders that run: one or more rest stages, then one or more exercise stages, then
  // one or more recovery stages; a single rest stage for the ECG and generic types.
  static bool isValidStageOrder(const TErgoProtocol& protocol);

  // Turns the ramp frame's values into the working protocol's stages; false, with a message,
  // when they give no sound ramp (the stages stay as they were).
  bool buildRampStages();
  // In ramp mode, the frame's values become the stages when the user changed them or the ramp
  // has no exercise stages (the built-in "Ramp"): an untouched stored ramp runs as stored,
  // as the frame shows it. Not a change to save. False when the frame's values were refused.
  bool takeRampFrame();

  void retranslateUi();

  // "Aceptar": ramp stages, save prompt, the choice remembered; stays open when refused.
  void accept() override;
  // "Cancelar": reloads the selected catalogue entry, discarding unsaved changes.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormShow();
  void cbTypeListChange();
  void cbProtocolListChange();
  void ActionSaveProtocolExecute();
  void ActionNewProtocolExecute();
  void ActionDeleteProtocolExecute();
  void ActionAddStageExecute();
  void ActionEditStageExecute();
  void ActionDeleteStageExecute();
  void edProtocolNameChange();
  void rgProtocolModeClick();
  void cbAutoPrintClick();

  // The type and catalogue name of the protocol chosen when the editor last closed with
  // "Aceptar" (the name as it was listed then), or the "ECG" protocol.
  static std::pair<int, std::string> storedChoice();
  void fillProtocolList();
  void fillStageList();
  void updateStageActionCaptions();
  void updateActions();
  // Yes/No/Cancel on unsaved changes; false when the caller must stop.
  bool savePrompt();
  void loadEntry(const std::string& storedName);
  void selectEntry(const std::string& storedName);
  void showPage(int mode);
  int selectedRow() const;
  void storeStageValues(TErgoProtocolStage& stage) const;
  void bind(QPushButton* button, QAction* action);

  std::unique_ptr<Ui::TFormProtocolEdit> ui;
  // The catalogue name of the protocol on screen; empty for a new one.
  std::string storedName;
  // The catalogue name loaded before "Nuevo", which "Cancelar" reloads.
  std::string previousName;
  QString speedUnits, inclineUnits, workloadUnits;
};

extern TFormProtocolEdit* FormProtocolEdit;
