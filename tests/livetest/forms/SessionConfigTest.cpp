// The capture-screen configuration dialog, the acquisition-template menu and the stored
// window choices, over a running engine and two monitors.
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

#include "EngineFixture.h"
#include "FormChild.h"
#include "IniSettings.h"
#include "ModalSteps.h"
#include "SessionChoices.h"
#include "SessionTemplates.h"
#include "TSessionConfig.h"
#include "TSignalMonitorDisplay.h"
#include "TestApplication.h"

namespace {

using Leads = std::array<bool, 13>;

// Turns a list of lead indexes into a full 13-entry set: leads({4}) is true at 4 and false
// elsewhere, since the array starts zeroed. Indexes must lie in 0..12; operator[] does not check
// them.
Leads leads(std::initializer_list<int> shown) {
  Leads states{};
  for (int lead : shown) states[lead] = true;
  return states;
}

// The same set as 1/0 bytes, the form the templates and SessionChoices::clearLead take.
std::array<uint8_t, 13> flags(std::initializer_list<int> set) {
  std::array<uint8_t, 13> values{};
  for (int lead : set) values[lead] = 1;
  return values;
}

// Starting state shared by the tests: leads 0-5 on monitor 1, 6-11 on monitor 2, lead 12 on
// neither, no lead cleared, and the second of two templates selected.
class SessionConfigTest : public EngineTest {
 protected:
  // testApplication() comes before the first widget because Qt needs an application object to
  // create one.
  SessionConfigTest() {
    testApplication();
    IniSettings::setRoot(temp / "settings");
    startEngine(makeProtocol(0, 0, {{0, 60, 2.7, 10}}), nullptr, false);
    window = std::make_unique<QWidget>();
    // Both monitors are children of the window, which deletes them; the raw pointers are valid
    // only while it lives.
    monitor1 = new TSignalMonitorDisplay(window.get());
    monitor2 = new TSignalMonitorDisplay(window.get());
    for (int i = 0; i < 13; ++i) {
      monitor1->setVisibleChannel(i, i < 6);
      monitor2->setVisibleChannel(i, i >= 6 && i < 12);
    }
    // Each row holds the cleared leads, the leads of monitors 1 and 2, whether monitor 2 is shown,
    // and the Selected mark.
    db->acqTemplates = {
        {"Estándar", flags({}), flags({0, 1, 2}), flags({6, 7}), 1, 0},
        {"Precordiales", flags({0, 1}), flags({0, 6, 7, 8}), flags({9, 10, 11}), 0, 1},
    };
  }
  // The settings root is static and would outlive the test, so it is reset here, before the base
  // class is torn down.
  ~SessionConfigTest() override { IniSettings::setRoot({}); }

  Leads shown(const TSignalMonitorDisplay& monitor) const {
    Leads states{};
    for (int i = 0; i < 13; ++i) states[i] = monitor.getVisibleChannel(i);
    return states;
  }

  // Reads the ticks in one column of the dialog, in the same shape as shown(), so boxes and
  // monitors compare directly.
  Leads checked(const TSessionConfig& dialog, TSessionConfig::Panel panel) const {
    Leads states{};
    for (int i = 0; i < 13; ++i) states[i] = dialog.box(panel, i)->isChecked();
    return states;
  }

  std::vector<uint8_t> cleared() const { return engine->getClearedLeads(); }

  std::unique_ptr<QWidget> window;
  TSignalMonitorDisplay* monitor1;
  TSignalMonitorDisplay* monitor2;
};

// A cleared lead is shown on neither monitor, whatever its column boxes say; monitor 2
// follows the two-panel button.
TEST_F(SessionConfigTest, ApplyClearsAndShows) {
  EXPECT_THROW(TSessionConfig{nullptr}, std::logic_error);
  // The dialog takes monitor 2 before monitor 1, while applyAcqTemplate takes monitor 1 first.
  // Both have the same type, so a swap would compile.
  TSessionConfig dialog(window.get(), monitor2, monitor1, engine.get());
  const ModalResult result = runModal(dialog, [&] {
    EXPECT_EQ(checked(dialog, TSessionConfig::column1), shown(*monitor1));
    // The selected template is only named here: the column 1 boxes still hold the monitor's leads
    // 0-5, not the template's 0, 6, 7 and 8.
    EXPECT_EQ(child<QComboBox>(dialog, "cbTemplates")->currentText(), "Precordiales");
    dialog.box(TSessionConfig::cleared, 0)->setChecked(true);
    EXPECT_FALSE(dialog.box(TSessionConfig::column1, 0)->isEnabled());
    dialog.box(TSessionConfig::column1, 8)->setChecked(true);
    child<QToolButton>(dialog, "sbTwoPanels")->setChecked(false);
    EXPECT_FALSE(dialog.box(TSessionConfig::column2, 9)->isEnabled());
    child<QPushButton>(dialog, "Button1")->click();
  });
  EXPECT_EQ(result, mrOk);
  EXPECT_EQ(cleared(), std::vector<uint8_t>({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // From 0-5, lead 0 drops out because it was cleared and lead 8 joins because its box was ticked.
  EXPECT_EQ(shown(*monitor1), leads({1, 2, 3, 4, 5, 8}));
  EXPECT_TRUE(monitor2->isHidden());
}

// The window's button shows the CM5 boxes by the setting "show/CM5".
TEST_F(SessionConfigTest, ExecuteShowsCM5BySetting) {
  for (bool showCM5 : {false, true}) {
    db->setConfigBool("show/CM5", showCM5);
    // Starts at the opposite of the expected value, so the check fails if the dialog never opens.
    bool cm5Shown = !showCM5;
    // Registered before execute(), and visibility is read inside the handler, while the dialog is
    // still open.
    onNextModal<TSessionConfig>([&cm5Shown](TSessionConfig& dialog) {
      cm5Shown = dialog.box(TSessionConfig::column1, 12)->isVisible();
      dialog.reject();
    });
    TSessionConfig::execute(window.get(), monitor2, monitor1, engine.get());
    EXPECT_EQ(cm5Shown, showCM5);
  }
}

// A template chosen in the dialog sets its boxes; cancelling changes nothing.
TEST_F(SessionConfigTest, TemplateThenCancel) {
  TSessionConfig dialog(window.get(), monitor2, monitor1, engine.get());
  const Leads before1 = shown(*monitor1), before2 = shown(*monitor2);
  const ModalResult result = runModal(dialog, [&] {
    // Template 1 is already current, and QComboBox signals no change when set to its current
    // index. Going to 0 first makes the later choice of 1 a real change.
    child<QComboBox>(dialog, "cbTemplates")->setCurrentIndex(0);
    EXPECT_EQ(checked(dialog, TSessionConfig::column1), leads({0, 1, 2}));
    EXPECT_EQ(checked(dialog, TSessionConfig::column2), leads({6, 7}));
    child<QComboBox>(dialog, "cbTemplates")->setCurrentIndex(1);
    EXPECT_EQ(checked(dialog, TSessionConfig::cleared), leads({0, 1}));
    EXPECT_FALSE(child<QToolButton>(dialog, "sbTwoPanels")->isChecked());
    child<QPushButton>(dialog, "btCancel")->click();
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(cleared(), std::vector<uint8_t>(13, 0));
  EXPECT_EQ(shown(*monitor1), before1);
  EXPECT_EQ(shown(*monitor2), before2);
  EXPECT_FALSE(monitor2->isHidden());
}

// Every shortcut entry on the panel of the menu opened last; "Todos" takes CM5 only when
// its box is shown.
TEST_F(SessionConfigTest, Shortcuts) {
  struct Case {
    int entry;
    bool cm5Shown;
    Leads expected;
  } cases[] = {
      {0, false, leads({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})},
      {0, true, leads({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})},
      {1, true, leads({0, 1, 2, 3, 4, 5})},
      {2, true, leads({0, 1, 2})},
      {3, true, leads({3, 4, 5})},
      {4, true, leads({6, 7, 8, 9, 10, 11})},
      {5, true, leads({6, 7, 8})},
      {6, true, leads({9, 10, 11})},
      {7, true, leads({})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    for (auto panel : {TSessionConfig::cleared, TSessionConfig::column2}) {
      // A new dialog for every case and panel, so no ticks carry over from the one before.
      TSessionConfig dialog(window.get(), monitor2, monitor1, engine.get());
      dialog.setCM5Visible(c.cm5Shown);
      // Lead 12 starts ticked, so an expected set without it proves that the entry also unticks
      // leads outside its group.
      dialog.box(panel, 12)->setChecked(true);
      QMenu* menu = dialog.shortcutMenu(panel);
      // Stands in for opening the menu, which is how the dialog learns the panel its entries act
      // on.
      emit menu->aboutToShow();
      menu->actions().at(c.entry)->trigger();
      EXPECT_EQ(checked(dialog, panel), c.expected);
    }
  }
}

// The window's template menu applies a template at once and makes it the only selected one.
TEST_F(SessionConfigTest, TemplateMenu) {
  QMenu menu;
  int chosen = -1;
  // Triggering an entry only reports its index through the callback; applying the template is a
  // separate call.
  buildTemplateMenu(menu, [&chosen](int index) { chosen = index; });
  ASSERT_EQ(menu.actions().size(), 2);
  EXPECT_FALSE(menu.actions()[0]->isChecked());
  EXPECT_TRUE(menu.actions()[1]->isChecked());
  menu.actions()[0]->trigger();
  ASSERT_EQ(chosen, 0);

  applyAcqTemplate(1, menu, *engine, *monitor1, *monitor2);
  EXPECT_EQ(cleared(), std::vector<uint8_t>({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // Lead 0 stays on monitor 1 although this template clears it, unlike in the dialog, where a
  // cleared lead is hidden.
  EXPECT_EQ(shown(*monitor1), leads({0, 6, 7, 8}));
  EXPECT_EQ(shown(*monitor2), leads({9, 10, 11}));
  EXPECT_TRUE(monitor2->isHidden());
  applyAcqTemplate(0, menu, *engine, *monitor1, *monitor2);
  EXPECT_EQ(db->acqTemplates[0].Selected, 1);
  EXPECT_EQ(db->acqTemplates[1].Selected, 0);
  EXPECT_TRUE(menu.actions()[0]->isChecked());
  EXPECT_FALSE(menu.actions()[1]->isChecked());
  EXPECT_FALSE(monitor2->isHidden());
  // Applying a template replaces the cleared leads instead of adding to them: 0 and 1, cleared by
  // the previous one, are back.
  EXPECT_EQ(cleared(), std::vector<uint8_t>(13, 0));
}

// Missing values take the defaults; written choices read back; a stored true presses no
// button the form leaves released; "ECG" neither stores nor shows the panels.
TEST_F(SessionConfigTest, StoredChoices) {
  const SessionChoices defaults = SessionChoices::defaults(leads({0, 1}), leads({6}), true);
  // Nothing has been written yet, so every value read here comes from the defaults.
  const SessionChoices fresh = SessionChoices::read(defaults, 0);
  EXPECT_TRUE(fresh.useMonitor2 && fresh.autoStep && fresh.showStrip && fresh.showTables);
  EXPECT_FALSE(fresh.filter || fresh.beepBeat || fresh.beepEndStage);
  EXPECT_EQ(fresh.ecgDisplayChannel, 12);
  EXPECT_EQ(SessionChoices::defaults({}, {}, false).ecgDisplayChannel, 0);
  EXPECT_EQ(fresh.showLead1, leads({0, 1}));
  EXPECT_EQ(fresh.clearLead, flags({}));

  SessionChoices chosen = fresh;
  chosen.useMonitor2 = false;
  chosen.filter = true;
  chosen.showStrip = false;
  chosen.beepEndStage = true;
  chosen.ecgDisplayChannel = 3;
  chosen.showLead1 = leads({4});
  chosen.showLead2 = leads({});
  chosen.clearLead = flags({2, 12});
  chosen.write(0);
  const SessionChoices back = SessionChoices::read(defaults, 0);
  EXPECT_FALSE(back.useMonitor2);
  EXPECT_TRUE(back.filter);
  EXPECT_FALSE(back.showStrip);
  EXPECT_TRUE(back.showTables);
  // Written as true but read as false, whereas filter, also false by default, does come back true.
  EXPECT_FALSE(back.beepEndStage);
  EXPECT_EQ(back.ecgDisplayChannel, 3);
  EXPECT_EQ(back.showLead1, leads({4}));
  EXPECT_EQ(back.showLead2, leads({}));
  EXPECT_EQ(back.clearLead, flags({2, 12}));

  IniSettings settings(IniSettings::fileForKey(SessionChoices::registryKey));
  // Set by hand to differ from chosen.showStrip, which is false, so that a write in mode 2 storing
  // the panels would show up as a changed value.
  settings.write(SessionChoices::section, "ShowStrip", "1");
  chosen.showTables = false;
  chosen.write(2);
  // Must follow the write, which could replace it. Text that is not wholly a number is rejected,
  // so the channel read is the default 12, not 3.
  settings.write(SessionChoices::section, "EcgDisplayChannel", "3x");
  EXPECT_EQ(settings.read(SessionChoices::section, "ShowStrip"), "1");
  EXPECT_EQ(settings.read(SessionChoices::section, "ShowTables"), "1");
  const SessionChoices ecg = SessionChoices::read(defaults, 2);
  // Both panels are stored as 1, yet mode 2 reads them as hidden.
  EXPECT_FALSE(ecg.showStrip || ecg.showTables);
  EXPECT_EQ(ecg.ecgDisplayChannel, 12);
}

}  // namespace
