/*
 * Edits three rows of lead check boxes, one for the cleared leads and one for each monitor, and
 * writes them to the engine and the monitors when accepted. Each showing loads the boxes from the
 * engine and monitors; clicks, shortcut menus and templates then change just the boxes, and
 * Button1Click applies them. The handlers keep one rule throughout: a cleared lead cannot be
 * chosen for a monitor, and the second column also needs the two-panel button down. Lead numbers,
 * box positions and monitor channels share one index, 0 to 12.
 */
#include "TSessionConfig.h"

#include <QCheckBox>
#include <QMenu>
#include <QSignalBlocker>

#include <stdexcept>

#include "CatalogueTranslator.h"
#include "ModalResult.h"
#include "QtText.h"
#include "SessionChoices.h"
#include "TErgoDatabase.h"
#include "TErgoManager.h"
#include "TSignalMonitorDisplay.h"
#include "Translation.h"
#include "ui_TSessionConfig.h"

namespace {

constexpr int cm5 = 12;
// In channel order. The names are also the endings of the check boxes' object names in the form,
// so a spelling changed here must change there too.
constexpr const char* leadNames[TSessionConfig::leadCount] = {"I",  "II", "III", "aVR", "aVL", "aVF", "V1",
                                                              "V2", "V3", "V4",  "V5",  "V6",  "CM5"};

// The shortcut entries and the leads each one checks (first, last); "Todos" adds CM5
// when its box is shown.
struct Shortcut {
  const char* text;
  // Both ends are included; a last below the first checks nothing, as for "Ninguno".
  int first, last;
};
constexpr Shortcut shortcuts[] = {
    {i18n::N_("Todos"), 0, 11}, {"I, II, III, aVR, aVL, AVF", 0, 5}, {"I, II, III", 0, 2},
    {"aVR, aVL, aVF", 3, 5},    {"V1, V2, V3, V4, V5, V6", 6, 11},   {"V1, V2, V3", 6, 8},
    {"V4, V5, V6", 9, 11},      {i18n::N_("Ninguno"), -1, -2},
};

}  // namespace

TSessionConfig::TSessionConfig(QWidget* owner, TSignalMonitorDisplay* monitor2,
                               TSignalMonitorDisplay* monitor1, TErgoManager* engine)
    : QDialog(owner),
      ui(std::make_unique<Ui::TSessionConfig>()),
      monitor2(monitor2),
      monitor1(monitor1),
      engine(engine) {
  build();
  // isHidden tells whether the monitor itself was hidden; isVisible would also be false while its
  // window is not shown. It follows build() so that a change of the button reaches
  // sbTwoPanelsClick.
  ui->sbTwoPanels->setChecked(!monitor2->isHidden());
}

TSessionConfig::TSessionConfig(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TSessionConfig>()) {
  build();
  throw std::logic_error("no debe invocarse este constructor");
}

TSessionConfig::~TSessionConfig() = default;

void TSessionConfig::execute(QWidget* owner, TSignalMonitorDisplay* monitor2, TSignalMonitorDisplay* monitor1,
                             TErgoManager* engine) {
  TSessionConfig dialog(owner, monitor2, monitor1, engine);
  dialog.setWindowFlags(dialog.windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
  dialog.setCM5Visible(ergoDatabase->getConfigBool("show/CM5"));
  showModal(dialog);
}

void TSessionConfig::build() {
  CatalogueTranslator::install();
  ui->setupUi(this);
  setWindowFlags(windowFlags() & ~(Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint));
  const std::array<QWidget*, 3> panels = {ui->pnlHabilitados, ui->pnlColumna1, ui->pnlColumna2};
  const std::array<const char*, 3> prefixes = {"ch_", "v1_", "v2_"};
  const std::array<QToolButton*, 3> shortcutButtons = {ui->tbShortcuts1, ui->tbShortcuts2, ui->tbShortcuts3};
  for (int p = 0; p < 3; ++p) {
    // Finds boxes by name, such as "ch_aVR" or "v2_CM5". findChild gives null for a name the form
    // lacks, and the code below uses the pointers unchecked.
    for (int lead = 0; lead < leadCount; ++lead)
      boxes[p][lead] = panels[p]->findChild<QCheckBox*>(QString(prefixes[p]) + leadNames[lead]);
    auto* menu = new QMenu(this);
    menu->setObjectName(QString("PopupMenu%1").arg(p + 1));
    for (int entry = 0; entry < static_cast<int>(std::size(shortcuts)); ++entry)
      connect(menu->addAction(QString()), &QAction::triggered, this, [this, entry] { shortcutClick(entry); });
    // The entries know their number but not their panel, so the panel is noted as its menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this, p] { popupPanel = static_cast<Panel>(p); });
    shortcutButtons[p]->setMenu(menu);
    menus[p] = menu;
  }
  // A box set by program is handled as a click, as the user's is.
  for (int lead = 0; lead < leadCount; ++lead)
    connect(boxes[cleared][lead], &QCheckBox::toggled, this, [this, lead] { ch_IClick(lead); });
  connect(ui->sbTwoPanels, &QToolButton::toggled, this, [this] { sbTwoPanelsClick(); });
  connect(ui->cbTemplates, &QComboBox::currentIndexChanged, this,
          [this](int index) { cbTemplatesChange(index); });
  connect(ui->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Also gives the menu entries their texts, as they were added with empty ones.
  retranslateUi();
}

void TSessionConfig::retranslateUi() {
  ui->retranslateUi(this);
  for (QMenu* menu : menus) {
    if (!menu) continue;
    const QList<QAction*> actions = menu->actions();
    // Relies on the actions having been added in the order of the shortcuts table.
    for (int entry = 0; entry < actions.size(); ++entry)
      actions[entry]->setText(qs(i18n::_(shortcuts[entry].text)));
  }
}

// Hiding a box does not uncheck it: Button1Click still passes the hidden CM5 box of the cleared
// panel to the engine.
void TSessionConfig::setCM5Visible(bool visible) {
  showCM5 = visible;
  for (auto& panel : boxes) panel[cm5]->setVisible(visible);
}

void TSessionConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TSessionConfig::FormShow() {
  const std::vector<std::uint8_t> clearedLeads = engine->getClearedLeads();
  for (int i = 0; i < leadCount; ++i) {
    // The engine's list may be shorter than 13; leads past its end count as not cleared.
    boxes[cleared][i]->setChecked(i < static_cast<int>(clearedLeads.size()) && clearedLeads[i]);
    boxes[column1][i]->setChecked(monitor1->getVisibleChannel(i));
    boxes[column2][i]->setChecked(monitor2->getVisibleChannel(i));
  }
  // Filling an empty combo box selects its first item, and without the block cbTemplatesChange
  // would then replace the states just loaded with that template's.
  const QSignalBlocker blocker(ui->cbTemplates);
  ui->cbTemplates->clear();
  // Stays -1, an empty choice, when no template is marked as selected; with several marked, the
  // last one wins.
  int selected = -1;
  for (int t = 0; t < static_cast<int>(ergoDatabase->acqTemplates.size()); ++t) {
    const AcqTemplateData& acqTemplate = ergoDatabase->acqTemplates[t];
    ui->cbTemplates->addItem(qs(i18n::_(acqTemplate.name)));
    if (acqTemplate.Selected) selected = t;
  }
  ui->cbTemplates->setCurrentIndex(selected);
}

// Disables a cleared lead's monitor boxes but leaves their check marks, so they return as they
// were when the lead is no longer cleared.
void TSessionConfig::ch_IClick(int lead) {
  const bool enabled = !boxes[cleared][lead]->isChecked();
  boxes[column1][lead]->setEnabled(enabled);
  boxes[column2][lead]->setEnabled(enabled && ui->sbTwoPanels->isChecked());
}

void TSessionConfig::sbTwoPanelsClick() {
  for (int i = 0; i < leadCount; ++i)
    boxes[column2][i]->setEnabled(!boxes[cleared][i]->isChecked() && ui->sbTwoPanels->isChecked());
}

void TSessionConfig::shortcutClick(int entry) {
  const Shortcut& shortcut = shortcuts[entry];
  // Starts with all leads off, so a shortcut replaces the panel's choice instead of adding to it:
  // "V1, V2, V3" checks 6 to 8 and unchecks the other ten.
  std::array<bool, leadCount> states{};
  for (int i = shortcut.first; i <= shortcut.last; ++i) states[i] = true;
  if (entry == 0) states[cm5] = !boxes[popupPanel][cm5]->isHidden();
  setPanel(popupPanel, states);
}

// Boxes of the cleared panel that change here run ch_IClick, which updates the enabled state of
// the monitor boxes.
void TSessionConfig::setPanel(Panel panel, const std::array<bool, leadCount>& states) {
  for (int i = 0; i < leadCount; ++i) boxes[panel][i]->setChecked(states[i]);
}

void TSessionConfig::cbTemplatesChange(int index) {
  // An index of -1 means that no template is chosen, and the boxes stay as they are.
  if (index < 0 || index >= static_cast<int>(ergoDatabase->acqTemplates.size())) return;
  const AcqTemplateData& acqTemplate = ergoDatabase->acqTemplates[index];
  std::array<bool, leadCount> clear{}, show1{}, show2{};
  for (int i = 0; i < leadCount; ++i) {
    clear[i] = acqTemplate.ClearLead[i];
    show1[i] = acqTemplate.ShowLead_1[i];
    show2[i] = acqTemplate.ShowLead_2[i];
  }
  setPanel(cleared, clear);
  setPanel(column1, show1);
  setPanel(column2, show2);
  // This handler and ch_IClick both work from the current boxes and button, so the enabled states
  // agree whichever runs last.
  ui->sbTwoPanels->setChecked(acqTemplate.UseMonitor2);
}

void TSessionConfig::Button1Click() {
  for (int i = 0; i < leadCount; ++i) {
    const bool isCleared = boxes[cleared][i]->isChecked();
    engine->setLeadCleared(i, isCleared ? 1 : 0);
    // The check mark of a cleared lead may still be set under its disabled box, so it is masked
    // here. With V1 both cleared and checked in column 1, the engine gets lead 6 as cleared and
    // monitorShows gets false.
    monitor1->setVisibleChannel(
        i, SessionChoices::monitorShows(i, boxes[column1][i]->isChecked() && !isCleared, showCM5));
    monitor2->setVisibleChannel(
        i, SessionChoices::monitorShows(i, boxes[column2][i]->isChecked() && !isCleared, showCM5));
  }
  // The second column is stored even when this hides monitor 2, so its choice is there when the
  // monitor is shown again.
  monitor2->setVisible(ui->sbTwoPanels->isChecked());
  done(mrOk);
}
