// TFormProtocolEdit: the protocol chosen for the next tests, kept by "Aceptar", returned to by
// "Cancelar" and loaded at start, and the ramp built for the patient of a test.
#include <utility>

#include "IniSettings.h"
#include "QtText.h"
#include "TErgoDatabase.h"
#include "TFormProtocolEdit.h"
#include "TFrameRampConfig.h"
#include "TextFormat.h"
#include "ui_TFormProtocolEdit.h"

// Accept() writes the name as shown on screen, which may be a translation, so each catalogue entry
// of the type is compared both as stored and through shownName. The catalogue's own spelling is
// returned, ready for findData. A missing value, a type out of range or a name no longer listed
// falls back to "ECG".
std::pair<int, std::string> TFormProtocolEdit::storedChoice() {
  const IniSettings settings(IniSettings::fileForKey(registryKey));
  const auto type = text::parseInt(settings.read(settingsSection, "SelectedProtocolType").value_or(""));
  const auto name = settings.read(settingsSection, "SelectedProtocolName");
  if (type && name && *type >= TErgoProtocol::treadmill && *type <= TErgoProtocol::generic) {
    const int chosenType = static_cast<int>(*type);
    for (auto stored = ergoDatabase->firstProtocolName(chosenType); stored;
         stored = ergoDatabase->nextProtocolName(chosenType))
      if (*stored == *name || shownName(*stored) == qs(*name)) return {chosenType, *stored};
  }
  return {TErgoProtocol::ecg, "ECG"};
}

void TFormProtocolEdit::listType(int type) {
  selectedType = type;
  {
    const QSignalBlocker blocker(ui->cbTypeList);
    ui->cbTypeList->setCurrentIndex(type);
  }
  fillProtocolList();
}

void TFormProtocolEdit::loadChoice(const std::pair<int, std::string>& choice) {
  const auto& [type, name] = choice;
  listType(type);
  if (ui->cbProtocolList->findData(qs(name)) >= 0) {
    selectEntry(name);
    loadEntry(name);
  }
}

void TFormProtocolEdit::keepAccepted() {
  // The last value is true only for a ramp whose frame still shows its defaults; planRampFor
  // relies on it to decide whether the stages may be rebuilt.
  accepted = {selectedType, storedName, protocolName, protocol,
              protocol.getMode() == rampMode && ui->FrameRampConfig1->showsDefaults()};
  acceptedEntryChanged = false;
}

void TFormProtocolEdit::restoreAccepted() {
  // The kept copy no longer matches the catalogue here, so the choice is read again and becomes
  // the new accepted state.
  if (acceptedEntryChanged) {
    loadChoice(storedChoice());
    keepAccepted();
    return;
  }
  listType(accepted.type);
  selectEntry(accepted.storedName);
  storedName = accepted.storedName;
  protocolName = accepted.protocolName;
  protocol = accepted.protocol;
  showWorking(accepted.defaultRamp);
}

// The age must be set before setDefaults, which proposes values for it. The stages built are
// copied into accepted too, so a later "Cancelar" returns to this patient's ramp; when they are
// refused, accepted stays as it was.
void TFormProtocolEdit::planRampFor(std::optional<int> age) {
  ui->FrameRampConfig1->setPatientAge(age);
  if (!accepted.defaultRamp) return;
  ui->FrameRampConfig1->setDefaults();
  if (!buildRampStages()) return;
  accepted.protocol = protocol;
}

void TFormProtocolEdit::accept() {
  // The ramp values become stages before the save prompt, so a save includes them. Either refusal
  // returns before the settings are touched.
  if (!takeRampFrame()) return;
  if (modified && !savePrompt()) return;
  IniSettings settings(IniSettings::fileForKey(registryKey));
  settings.write(settingsSection, "SelectedProtocolType", text::formatInt(ui->cbTypeList->currentIndex()));
  settings.write(settingsSection, "SelectedProtocolName", protocolName);
  keepAccepted();
  QDialog::accept();
}

void TFormProtocolEdit::reject() {
  modified = false;
  restoreAccepted();
  QDialog::reject();
}
