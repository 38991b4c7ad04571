/*
 * Edits the stored exercise protocols: the user picks a type and a protocol, then changes a
 * working copy made of single stages or of a ramp. Choosing an entry copies it from the database
 * into the working protocol, the stage and ramp actions change that copy, and saving writes it
 * back under its name. A modified flag guards the copy, so each path that would replace it asks
 * first through savePrompt. Most code that fills widgets blocks their signals and then calls the
 * handler itself, which keeps loads from running twice or half way through a refill.
 */
#include "TFormProtocolEdit.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHeaderView>
#include <QMessageBox>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "CatalogueTranslator.h"
#include "ModalResult.h"
#include "QtText.h"
#include "RampPlan.h"
#include "StageLabel.h"
#include "TErgoDatabase.h"
#include "TFormProtocolStageEdit.h"
#include "TFrameRampConfig.h"
#include "TextFormat.h"
#include "Translation.h"
#include "TypedDataGuard.h"
#include "WorkstationLocale.h"
#include "ui_TFormProtocolEdit.h"

TFormProtocolEdit* FormProtocolEdit = nullptr;

namespace {

constexpr int unitTextLength = 15;
// The values are in the order a test runs through; isValidStageOrder steps through them by one and
// fillStageList uses them as array indexes.
enum Phase { rest = 0, exercise = 1, recovery = 2 };

// The working unit as the settings hold it, an unknown one included: the readers that
// convert values (getConfigUnits) note that one and use the default.
QString unitText(const char* key) {
  return qs(ergoDatabase->getConfigString(key)).left(unitTextLength);
}

// A translated pattern followed by " '%s'?" with the name.
QString question(const char* message, const std::string& name) {
  return qs(i18n::_(message)) + QString(" '%1'?").arg(qs(name));
}

}  // namespace

QString TFormProtocolEdit::shownName(const std::string& storedName) {
  // Used for display only. The lists keep the stored name as item data, so finding an entry
  // doesn't depend on the language.
  return qs(i18n::dgettext("default", storedName));
}

TFormProtocolEdit::TFormProtocolEdit(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormProtocolEdit>()), typing(new TypedDataGuard(this)) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  auto* modes = new QButtonGroup(this);
  // The button ids are the protocol's mode values.
  modes->addButton(ui->rbStages, stagesMode);
  modes->addButton(ui->rbRamp, rampMode);
  ui->rbStages->setChecked(true);
  ui->lvStages->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  ui->lvStages->horizontalHeader()->setStretchLastSection(true);
  ui->lvStages->verticalHeader()->setDefaultSectionSize(ui->lvStages->fontMetrics().height() + 6);
  ui->lvStages->addActions({ui->ActionAddStage, ui->ActionEditStage, ui->ActionDeleteStage});

  bind(ui->btNewProtocol, ui->ActionNewProtocol);
  bind(ui->btDeleteProtocol, ui->ActionDeleteProtocol);
  bind(ui->btSaveProtocol, ui->ActionSaveProtocol);
  bind(ui->btAddStage, ui->ActionAddStage);
  bind(ui->btEditStage, ui->ActionEditStage);
  bind(ui->btDeleteStage, ui->ActionDeleteStage);
  bind(ui->btOK, ui->ActionOK);
  bind(ui->btCancel, ui->ActionCancel);
  connect(ui->ActionNewProtocol, &QAction::triggered, this, [this] { ActionNewProtocolExecute(); });
  connect(ui->ActionDeleteProtocol, &QAction::triggered, this, [this] { ActionDeleteProtocolExecute(); });
  connect(ui->ActionSaveProtocol, &QAction::triggered, this, [this] { ActionSaveProtocolExecute(); });
  connect(ui->ActionAddStage, &QAction::triggered, this, [this] { ActionAddStageExecute(); });
  connect(ui->ActionEditStage, &QAction::triggered, this, [this] { ActionEditStageExecute(); });
  connect(ui->ActionDeleteStage, &QAction::triggered, this, [this] { ActionDeleteStageExecute(); });
  connect(ui->ActionOK, &QAction::triggered, this, &QDialog::accept);
  connect(ui->ActionCancel, &QAction::triggered, this, &QDialog::reject);
  connect(ui->cbTypeList, &QComboBox::currentIndexChanged, this, [this] { cbTypeListChange(); });
  connect(ui->cbProtocolList, &QComboBox::currentIndexChanged, this, [this] { cbProtocolListChange(); });
  connect(ui->edProtocolName, &QLineEdit::textChanged, this, [this] { edProtocolNameChange(); });
  connect(modes, &QButtonGroup::idClicked, this, [this] { rgProtocolModeClick(); });
  connect(ui->cbAutoPrint, &QCheckBox::clicked, this, [this] { cbAutoPrintClick(); });
  ui->cbAutoPrint->installEventFilter(this);
  connect(ui->lvStages, &QTableWidget::itemSelectionChanged, this, [this] {
    updateStageActionCaptions();
    updateActions();
  });
  connect(ui->lvStages, &QTableWidget::cellDoubleClicked, this, [this] { ActionEditStageExecute(); });
  retranslateUi();

  // The units must be known before a protocol is loaded, because the stage list shows its values
  // in them.
  readWorkingUnits();
  modified = false;
  loadChoice(storedChoice());
  keepAccepted();
}

TFormProtocolEdit::~TFormProtocolEdit() = default;

TFrameRampConfig* TFormProtocolEdit::rampFrame() const {
  return ui->FrameRampConfig1;
}

void TFormProtocolEdit::retranslateUi() {
  const int type = ui->cbTypeList->currentIndex();
  ui->retranslateUi(this);
  {
    // Blocked so that putting the index back can't start cbTypeListChange, which might ask about
    // saving.
    const QSignalBlocker blocker(ui->cbTypeList);
    ui->cbTypeList->setCurrentIndex(type);
  }
  ui->FrameRampConfig1->retranslateUi();
  {
    const QSignalBlocker blocker(ui->cbProtocolList);
    // Only the texts change; the entries keep their places until fillProtocolList sorts them
    // again.
    for (int i = 0; i < ui->cbProtocolList->count(); ++i)
      ui->cbProtocolList->setItemText(i, shownName(ui->cbProtocolList->itemData(i).toString().toStdString()));
  }
  // Without columns the list hasn't been filled yet, and there is nothing to translate.
  if (ui->lvStages->columnCount() > 0) fillStageList();
  updateStageActionCaptions();
  updateActions();
}

// Makes a button follow its action, so the rest of the code sets caption, enabled state and
// visibility on the action alone.
void TFormProtocolEdit::bind(QPushButton* button, QAction* action) {
  const auto mirror = [button, action] {
    button->setText(action->text());
    button->setEnabled(action->isEnabled());
    button->setVisible(action->isVisible());
  };
  connect(action, &QAction::changed, button, mirror);
  connect(button, &QPushButton::clicked, action, &QAction::trigger);
  // The signal reports later changes only, so the present state is copied once by hand.
  mirror();
}

void TFormProtocolEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, as when a minimized window is restored,
  // and must not move the focus.
  if (!event->spontaneous()) FormShow();
}

void TFormProtocolEdit::FormShow() {
  // The working units may have changed since the last showing: the stage list and the ramp
  // frame show the working protocol in the new ones.
  if (readWorkingUnits()) {
    fillStageList();
    if (protocol.getMode() == rampMode) {
      // Asked before the frame is touched. A frame on its defaults gets the defaults again in the
      // new unit; otherwise the plan is read back from the working protocol.
      const bool defaults = ui->FrameRampConfig1->showsDefaults();
      if (const auto plan = RampPlan::readBack(protocol); plan && !defaults)
        ui->FrameRampConfig1->showPlan(*plan);
      else
        ui->FrameRampConfig1->setDefaults();
    }
  }
  ui->cbProtocolList->setFocus();
}

bool TFormProtocolEdit::readWorkingUnits() {
  const QString speed = unitText("workingUnits/treadmillSpeed");
  const QString incline = unitText("workingUnits/treadmillIncline");
  const QString workload = unitText("workingUnits/ergometerWorkload");
  // False tells FormShow that nothing changed, so the list and the ramp frame stay as they are.
  if (speed == speedUnits && incline == inclineUnits && workload == workloadUnits) return false;
  speedUnits = speed;
  inclineUnits = incline;
  workloadUnits = workload;
  ui->FrameRampConfig1->setSpeedUnit(speedUnits);
  return true;
}

bool TFormProtocolEdit::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->cbAutoPrint && event->type() == QEvent::FocusIn) {
    // Focus entering the check box marks the protocol as modified even without a click;
    // cbAutoPrintClick only stores the value.
    modified = true;
    updateActions();
  }
  return QDialog::eventFilter(watched, event);
}

bool TFormProtocolEdit::isValidStageOrder(const TErgoProtocol& protocol) {
  const int count = protocol.getStageCount();
  if (count == 0 || protocol.getStage(0)->getPhase() != rest) return false;
  // A lone rest stage is enough for these two types; the others need all three phases.
  if (count == 1)
    return protocol.getType() == TErgoProtocol::ecg || protocol.getType() == TErgoProtocol::generic;
  // Rest stages, then exercise stages, then recovery stages, each at least once.
  int expected = rest;
  for (int i = 1; i < count; ++i) {
    const int phase = protocol.getStage(i)->getPhase();
    if (phase == expected) continue;
    // A phase may stay or rise by one. Phases 0, 0, 1, 2 pass; 0, 2 fails here because exercise is
    // skipped, and 0, 1, 0 fails because it goes back.
    if (phase != expected + 1) return false;
    expected = phase;
  }
  // Stages 0, 1 get through the loop but end in exercise, so they are refused here.
  return expected == recovery;
}

// Returns true when the caller may replace the working protocol. A save made on the way refills
// the protocol list and loads the saved entry, so a caller must note its own target beforehand.
bool TFormProtocolEdit::savePrompt() {
  const auto answer = QMessageBox::question(
      this, qs(i18n::_("Atención")),
      question(i18n::N_("¿Desea guardar los cambios realizados en el protocolo"), protocolName),
      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
  if (answer == QMessageBox::Cancel) return false;
  if (answer == QMessageBox::Yes) {
    ActionSaveProtocolExecute();
    // The save clears the flag when it succeeds. If it is still set, a check refused the protocol
    // and the user has to stay with it.
    if (modified) return false;
  }
  // Answering No drops only the flag; the edited copy remains until the caller loads something
  // else.
  modified = false;
  updateActions();
  return true;
}

void TFormProtocolEdit::cbTypeListChange() {
  if (modified && !savePrompt()) {
    const QSignalBlocker blocker(ui->cbTypeList);
    // The combo box has already moved, so a refusal must move it back. selectedType still holds
    // the old type at this point, which also makes a save during the prompt refill the right list.
    ui->cbTypeList->setCurrentIndex(selectedType);
    return;
  }
  selectedType = ui->cbTypeList->currentIndex();
  // The mode and the auto print setting on screen are kept as the starting values of the next new
  // protocol, before loading an entry changes the widgets.
  newMode = ui->rbRamp->isChecked() ? rampMode : stagesMode;
  newAutoPrint = ui->cbAutoPrint->isChecked();
  fillProtocolList();
}

void TFormProtocolEdit::cbProtocolListChange() {
  const int index = ui->cbProtocolList->currentIndex();
  // Index -1 means that no entry is selected, so there is nothing to load.
  if (index < 0) return;
  // Copied before the prompt, because saving rebuilds the list and the index may then point to
  // another entry.
  const std::string chosen = ui->cbProtocolList->itemData(index).toString().toStdString();
  if (modified) {
    if (!savePrompt()) {
      // Goes back to the entry the working copy was loaded from.
      selectEntry(storedName);
      return;
    }
    // Saving refilled the list: back to the entry chosen.
    if (ui->cbProtocolList->findData(qs(chosen)) < 0) return;
    selectEntry(chosen);
  }
  loadEntry(chosen);
}

void TFormProtocolEdit::selectEntry(const std::string& name) {
  const QSignalBlocker blocker(ui->cbProtocolList);
  // A name that isn't listed gives -1, which clears the selection.
  ui->cbProtocolList->setCurrentIndex(ui->cbProtocolList->findData(qs(name)));
}

void TFormProtocolEdit::loadEntry(const std::string& name) {
  storedName = name;
  protocolName = i18n::dgettext("default", name);
  ergoDatabase->getProtocol(name, protocol);
  // A ramp without exercise stages (the built-in "Ramp") runs the frame's ramp, not a change
  // to save.
  const bool defaultRamp = protocol.getMode() == rampMode && !RampPlan::readBack(protocol);
  // The order matters: showWorking puts the defaults in the ramp frame, and the stages are then
  // built from that frame. The other way round they would come from the values of the entry shown
  // before.
  showWorking(defaultRamp);
  if (defaultRamp) buildRampStages();
  typing->keep();
}

void TFormProtocolEdit::showWorking(bool defaultRamp) {
  ui->edProtocolName->setText(qs(protocolName));
  ui->ActionSaveProtocol->setVisible(true);
  ui->ActionDeleteProtocol->setVisible(true);
  (protocol.getMode() == rampMode ? ui->rbRamp : ui->rbStages)->setChecked(true);
  // The mode can be chosen only while a protocol is new; ActionNewProtocolExecute enables the box
  // again.
  ui->rgProtocolMode->setEnabled(false);
  ui->cbAutoPrint->setChecked(protocol.getAutoPrint());
  if (defaultRamp) {
    ui->PageControl->setCurrentWidget(ui->tsRamp);
    ui->FrameRampConfig1->setDefaults();
  } else {
    showPage(protocol.getMode());
  }
  fillStageList();
  modified = false;
  updateActions();
}

void TFormProtocolEdit::showPage(int mode) {
  if (mode == rampMode) {
    ui->PageControl->setCurrentWidget(ui->tsRamp);
    // Stages that can't be read back as a ramp, as in a new protocol without stages, show the
    // frame's defaults.
    if (const auto plan = RampPlan::readBack(protocol))
      ui->FrameRampConfig1->showPlan(*plan);
    else
      ui->FrameRampConfig1->setDefaults();
  } else {
    ui->PageControl->setCurrentWidget(ui->tsStages);
  }
}

void TFormProtocolEdit::fillProtocolList() {
  std::vector<std::pair<QString, std::string>> entries;
  for (auto name = ergoDatabase->firstProtocolName(selectedType); name;
       name = ergoDatabase->nextProtocolName(selectedType))
    entries.emplace_back(shownName(*name), *name);
  // Sorted by the names the user sees, without regard to case. Names that compare equal keep the
  // database's order.
  std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
    return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
  });
  {
    // Clearing and adding would each move the index and fire the handler, so the signals wait and
    // one call follows when the list is complete.
    const QSignalBlocker blocker(ui->cbProtocolList);
    ui->cbProtocolList->clear();
    for (const auto& [shown, stored] : entries) ui->cbProtocolList->addItem(shown, qs(stored));
    ui->cbProtocolList->setCurrentIndex(entries.empty() ? -1 : 0);
  }
  // Loads the first entry. Callers clear the modified flag before they refill, or this call would
  // ask about saving once more.
  if (!entries.empty()) cbProtocolListChange();
}

void TFormProtocolEdit::fillStageList() {
  QTableWidget* list = ui->lvStages;
  // Clearing the table drops the selection without a signal, which is why the captions and actions
  // are updated at the end.
  const QSignalBlocker blocker(list);
  list->clear();
  const int type = protocol.getType();
  std::vector<std::pair<QString, int>> columns = {
      {qs(i18n::_("Id")), 25}, {qs(i18n::_("Etapa")), 120}, {qs(i18n::_("Duración")), 70}};
  // The columns depend on the type, and the cells further down must be added in the same order:
  // seven columns for a treadmill, six for an ergometer, five for the others.
  if (type == TErgoProtocol::treadmill) {
    columns.push_back({qs(i18n::_("Velocidad")), 70});
    columns.push_back({qs(i18n::_("Inclinación")), 70});
  } else if (type == TErgoProtocol::ergometer) {
    columns.push_back({qs(i18n::_("Carga de trabajo")), 70});
  }
  columns.push_back({qs(i18n::_("Comentario/descripción")), 160});
  columns.push_back({qs(i18n::_("Imprime")), 40});
  list->setColumnCount(static_cast<int>(columns.size()));
  for (int c = 0; c < list->columnCount(); ++c) {
    list->setHorizontalHeaderItem(c, new QTableWidgetItem(columns[static_cast<size_t>(c)].first));
    list->setColumnWidth(c, columns[static_cast<size_t>(c)].second);
  }

  const char* const phaseNames[] = {i18n::N_("Reposo"), i18n::N_("Esfuerzo"), i18n::N_("Recuperación")};
  // Stages are numbered within their phase: two rest stages and one exercise stage get 1, 2 and 1.
  int inPhase[3] = {0, 0, 0};
  list->setRowCount(protocol.getStageCount());
  for (int row = 0; row < protocol.getStageCount(); ++row) {
    const TErgoProtocolStage& stage = *protocol.getStage(row);
    QStringList cells;
    cells << QString::number(row + 1);
    const int phase = stage.getPhase();
    // An unknown phase still gets a cell, an empty one, so that the later values stay under their
    // headings.
    if (phase >= rest && phase <= recovery)
      cells << qs(stageLabel(++inPhase[phase], i18n::_(phaseNames[phase])));
    else
      cells << QString();
    // Fractions of a second are cut off: 90.9 seconds show as "01:30".
    const long long seconds = static_cast<long long>(std::trunc(stage.getDuration()));
    cells << QString::asprintf("%2.2lli:%2.2lli", seconds / 60, seconds % 60);
    const auto value = [&stage](const char* name, const QString& units) {
      // The stage is asked for the value in the working unit, so the number always matches the
      // unit printed after it.
      return workstationDecimal(stage.getParameter(name, units.toStdString()), 1) + ' ' + units;
    };
    if (type == TErgoProtocol::treadmill)
      cells << value("speed", speedUnits) << value("incline", inclineUnits);
    if (type == TErgoProtocol::ergometer) cells << value("workload", workloadUnits);
    cells << qs(stageComment(stage.getComment()));
    cells << (stage.getPrintStage() ? qs(i18n::_("Si")) : qs(i18n::_("No")));
    for (int c = 0; c < cells.size(); ++c) list->setItem(row, c, new QTableWidgetItem(cells[c]));
  }
  // Headings and values whole ("Carga de trabajo", "600.0 watts"), the widths above at least.
  for (int c = 0; c < list->columnCount(); ++c)
    list->setColumnWidth(c, std::max({list->columnWidth(c), list->horizontalHeader()->sectionSizeHint(c),
                                      static_cast<QAbstractItemView*>(list)->sizeHintForColumn(c)}));
  updateStageActionCaptions();
  updateActions();
}

int TFormProtocolEdit::selectedRow() const {
  const QList<QTableWidgetSelectionRange> ranges = ui->lvStages->selectedRanges();
  // With several ranges selected, the top row of the first one counts; -1 means no selection.
  return ranges.isEmpty() ? -1 : ranges.front().topRow();
}

void TFormProtocolEdit::updateStageActionCaptions() {
  const int row = selectedRow();
  if (row >= 0) {
    const QString number = QString::number(row + 1);
    // A new stage goes in before the selected one and takes its number: with the third row
    // selected the caption ends in 3.
    ui->ActionAddStage->setText(qs(i18n::_("Insertar etapa #")) + number);
    ui->ActionEditStage->setText(qs(i18n::_("Modificar etapa #")) + number);
    ui->ActionDeleteStage->setText(qs(i18n::_("Eliminar etapa #")) + number);
  } else {
    // Without a selection the stage is appended, so five rows give number 6. The other two
    // captions may stay, as their actions are disabled.
    ui->ActionAddStage->setText(qs(i18n::_("Agregar etapa #")) +
                                QString::number(ui->lvStages->rowCount() + 1));
  }
}

void TFormProtocolEdit::updateActions() {
  const bool selected = selectedRow() >= 0;
  ui->ActionEditStage->setEnabled(selected);
  ui->ActionDeleteStage->setEnabled(selected);
  ui->ActionSaveProtocol->setEnabled(modified);
}

// Runs all checks before it writes. Each early return leaves the modified flag set, which is how
// savePrompt learns that nothing was saved.
void TFormProtocolEdit::ActionSaveProtocolExecute() {
  const QString name = ui->edProtocolName->text().trimmed();
  if (name.isEmpty()) {
    QMessageBox::information(this, windowTitle(), qs(i18n::_("Debe ingresar un nombre para el protocolo")));
    ui->edProtocolName->setFocus();
    return;
  }
  // The values in the ramp frame must become stages before the protocol is stored. A refusal has
  // already been shown to the user.
  if (!takeRampFrame()) return;
  // Ramp stages are built from the plan, so only stages entered by hand are checked for their
  // order.
  if (protocol.getMode() == stagesMode) {
    if (protocol.getStageCount() == 0) {
      QMessageBox::information(this, windowTitle(), qs(i18n::_("Debe crear alguna etapa para el protocolo")));
      return;
    }
    if (!isValidStageOrder(protocol)) {
      QMessageBox::warning(
          this, qs(i18n::_("Atención")),
          qs(i18n::_(
              "El protocolo no es válido.\n\nLos protocolos de ergómetro o cinta deben consistir de una "
              "etapa de reposo, seguido de una o más etapas de esfuerzo, seguido de una o más etapas de "
              "recuperación.\n\nLos protocolos genéricos pueden consistir en una única etapa de reposo.")));
      return;
    }
  }
  // The name as listed stands for the stored one: saving overwrites the entry on screen.
  const std::string stored =
      !storedName.empty() && name == shownName(storedName) ? storedName : name.toStdString();
  protocolName = stored;
  // The name inside the protocol has to agree with the key it is stored under.
  protocol.setName(stored);
  ergoDatabase->setProtocol(stored, protocol);
  // The name alone can't show that its contents are new, so a flag records it.
  if (stored == accepted.storedName) acceptedEntryChanged = true;
  // Cleared before the refill, which would otherwise ask about the changes just saved.
  modified = false;
  fillProtocolList();
  // The refill has selected and loaded the first entry; these two steps return to the saved one.
  selectEntry(stored);
  if (ui->cbProtocolList->currentIndex() >= 0) loadEntry(stored);
}

void TFormProtocolEdit::ActionNewProtocolExecute() {
  if (modified && !savePrompt()) return;
  // An empty stored name marks a protocol without an entry: saving then uses the name as typed,
  // and deleting removes nothing from the database.
  storedName.clear();
  {
    const QSignalBlocker blocker(ui->cbProtocolList);
    ui->cbProtocolList->setCurrentIndex(-1);
  }
  protocolName = i18n::_("Protocolo nuevo");
  protocol.clearStages();
  // The index in the type list serves directly as the type number.
  protocol.setType(selectedType);
  protocol.setMode(newMode);
  protocol.setAutoPrint(newAutoPrint);
  protocol.setName(protocolName);
  fillStageList();
  ui->edProtocolName->setText(qs(protocolName));
  // The radio and the page show the new protocol's mode.
  (newMode == rampMode ? ui->rbRamp : ui->rbStages)->setChecked(true);
  ui->cbAutoPrint->setChecked(newAutoPrint);
  showPage(newMode);
  ui->rgProtocolMode->setEnabled(true);
  // Must come after the name is set: setText runs edProtocolNameChange, which would clear the flag
  // again.
  modified = true;
  updateActions();
  ui->edProtocolName->setFocus();
}

void TFormProtocolEdit::ActionDeleteProtocolExecute() {
  const auto answer = QMessageBox::question(this, qs(i18n::_("Atención")),
                                            question(i18n::N_("¿Desea eliminar el protocolo"), protocolName),
                                            QMessageBox::Yes | QMessageBox::No);
  if (answer != QMessageBox::Yes) return;
  // A protocol that was never saved has no entry, so it is only dropped from the screen.
  if (!storedName.empty()) {
    ergoDatabase->deleteProtocol(storedName);
    if (storedName == accepted.storedName) acceptedEntryChanged = true;
  }
  // Without this the refill would offer to save the protocol just deleted.
  modified = false;
  fillProtocolList();
  updateActions();
}

void TFormProtocolEdit::ActionAddStageExecute() {
  // The stage dialog is one shared object: its fields are filled before it is shown and read back
  // by storeStageValues afterwards, so each field must be set here or values from the last use
  // would appear.
  TFormProtocolStageEdit& dialog = *FormProtocolStageEdit;
  dialog.protocolType = selectedType;
  dialog.phase = rest;
  dialog.duration = 60;
  dialog.speed = dialog.incline = dialog.workload = 0;
  dialog.comment.clear();
  dialog.printStage = false;
  if (showModal(dialog) != mrOk) return;
  const int row = selectedRow();
  // The selected row is the position to insert at; with no selection the stage count puts the
  // stage at the end.
  storeStageValues(*protocol.insertStage(row >= 0 ? row : protocol.getStageCount()));
  fillStageList();
  modified = true;
  updateActions();
}

void TFormProtocolEdit::ActionEditStageExecute() {
  const int row = selectedRow();
  if (row < 0) return;
  TFormProtocolStageEdit& dialog = *FormProtocolStageEdit;
  const TErgoProtocolStage& stage = *protocol.getStage(row);
  dialog.protocolType = protocol.getType();
  dialog.phase = stage.getPhase();
  dialog.duration = stage.getDuration();
  // Read in the working units and written back in the same ones, so the dialog handles plain
  // numbers.
  dialog.speed = stage.getParameter("speed", speedUnits.toStdString());
  dialog.incline = stage.getParameter("incline", inclineUnits.toStdString());
  dialog.workload = stage.getParameter("workload", workloadUnits.toStdString());
  dialog.comment = stage.getComment();
  dialog.printStage = stage.getPrintStage();
  if (showModal(dialog) != mrOk) return;
  storeStageValues(*protocol.getStage(row));
  fillStageList();
  // Refilling the table lost the selection. Selecting the row again keeps the captions and actions
  // on the edited stage.
  ui->lvStages->selectRow(row);
  modified = true;
  updateActions();
}

void TFormProtocolEdit::storeStageValues(TErgoProtocolStage& stage) const {
  const TFormProtocolStageEdit& dialog = *FormProtocolStageEdit;
  stage.setPhase(dialog.phase);
  stage.setDuration(dialog.duration);
  // Only the values that belong to the protocol's type are stored; the dialog's other numbers are
  // ignored.
  if (protocol.getType() == TErgoProtocol::treadmill) {
    stage.setParameter("speed", dialog.speed, speedUnits.toStdString());
    stage.setParameter("incline", dialog.incline, inclineUnits.toStdString());
  } else if (protocol.getType() == TErgoProtocol::ergometer) {
    stage.setParameter("workload", dialog.workload, workloadUnits.toStdString());
  }
  stage.setComment(dialog.comment);
  stage.setPrintStage(dialog.printStage);
  // The stage's visibility follows the print choice and has no field of its own in the dialog.
  stage.setStageVisible(dialog.printStage);
}

void TFormProtocolEdit::ActionDeleteStageExecute() {
  const int row = selectedRow();
  if (row < 0) return;
  // Table rows and stages share their index because fillStageList writes one row per stage.
  protocol.deleteStage(row);
  fillStageList();
  modified = true;
  updateActions();
}

void TFormProtocolEdit::edProtocolNameChange() {
  // True after typing, false after setText, so loading an entry into the field doesn't count as a
  // change.
  modified = ui->edProtocolName->isModified();
  updateActions();
}

void TFormProtocolEdit::rgProtocolModeClick() {
  // Remembered for the next new protocol too. The modified flag isn't set here because
  // ActionNewProtocolExecute, which enables the radio buttons, has already set it.
  newMode = ui->rbRamp->isChecked() ? rampMode : stagesMode;
  showPage(newMode);
  protocol.setMode(newMode);
}

void TFormProtocolEdit::cbAutoPrintClick() {
  newAutoPrint = ui->cbAutoPrint->isChecked();
  protocol.setAutoPrint(newAutoPrint);
}

bool TFormProtocolEdit::buildRampStages() {
  // The result is null on success, otherwise an untranslated message that is translated for
  // display. The modified flag is left alone, which lets loadEntry build a default ramp without
  // marking a change.
  if (const char* refusal = ui->FrameRampConfig1->plan().buildStages(protocol)) {
    QMessageBox::information(this, windowTitle(), qs(i18n::_(refusal)));
    return false;
  }
  fillStageList();
  return true;
}

bool TFormProtocolEdit::takeRampFrame() {
  if (protocol.getMode() != rampMode) return true;
  // An untouched frame keeps the stored stages as they are, provided they form a readable ramp. A
  // new ramp has no stages yet and must be built even if the user changed nothing.
  if (!ui->FrameRampConfig1->isChanged() && RampPlan::readBack(protocol)) return true;
  return buildRampStages();
}
