#pragma once
// The protocol table: browses the protocol catalogue by type, edits the stages of a protocol
// or the parameters of a ramp, creates, saves and deletes protocols, and keeps on screen the
// working protocol that the next stress test copies (at start, the protocol chosen when the
// editor last closed with "Aceptar", else the catalogue's "ECG").
// The list shows the names translated and keeps each stored name as the entry's data.
#include <QDialog>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "TErgoProtocol.h"

class QPushButton;
class QAction;
class TFrameRampConfig;
class TypedDataGuard;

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

  // A ramp of the frame's defaults (the built-in "Ramp", or a ramp without exercise stages,
  // accepted untouched) is built anew for the patient of the test being created; a ramp set
  // by hand or stored keeps its stages. The frame proposes its defaults for that age from now
  // on; without an age, for 40.
  void planRampFor(std::optional<int> age);

  // "Aceptar": ramp stages, save prompt, the choice remembered; stays open when refused.
  void accept() override;
  // "Cancelar" (Escape and the close button ask first when the protocol on screen changed):
  // back to the accepted protocol, whatever was picked or changed meanwhile. When
  // its catalogue entry was saved over or deleted in this showing, the choice is loaded as at
  // start: the entry as saved, or "ECG" when it is gone.
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Protocol modes, as TErgoProtocol stores them.
  enum Mode { stagesMode = 0, rampMode = 1 };

  // A catalogue name as the list shows it.
  static QString shownName(const std::string& storedName);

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
  // Reads the working units; true when they changed.
  bool readWorkingUnits();
  void fillProtocolList();
  void fillStageList();
  void updateStageActionCaptions();
  void updateActions();
  // Yes/No/Cancel on unsaved changes; false when the caller must stop.
  bool savePrompt();
  // The type chosen, shown in the type list without its change handler, and its entries listed.
  void listType(int type);
  void loadChoice(const std::pair<int, std::string>& choice);
  void loadEntry(const std::string& storedName);
  // The working protocol on screen: name, mode, printing, the ramp frame (its defaults, or
  // the plan the stages were built from) and the stage list; nothing to save.
  void showWorking(bool defaultRamp);
  void keepAccepted();
  void restoreAccepted();
  void selectEntry(const std::string& storedName);
  void showPage(int mode);
  int selectedRow() const;
  void storeStageValues(TErgoProtocolStage& stage) const;
  void bind(QPushButton* button, QAction* action);

  std::unique_ptr<Ui::TFormProtocolEdit> ui;
  TypedDataGuard* typing;  // Escape asks while the protocol on screen has changes
  // The catalogue name of the protocol on screen; empty for a new one.
  std::string storedName;
  // What the next test runs, as "Aceptar" left it (at start, as loaded).
  struct Accepted {
    int type = TErgoProtocol::ecg;
    std::string storedName, protocolName;
    TErgoProtocol protocol;
    bool defaultRamp = false;  // a ramp of the frame's defaults
  };
  Accepted accepted;
  bool acceptedEntryChanged = false;  // its catalogue entry saved over or deleted
  QString speedUnits, inclineUnits, workloadUnits;
};

extern TFormProtocolEdit* FormProtocolEdit;
