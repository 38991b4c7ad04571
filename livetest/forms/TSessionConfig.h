#pragma once
// The capture-screen configuration: which leads the acquisition clears and which leads
// each live monitor shows, set by hand, by shortcut menus or from an acquisition template,
// and applied to the engine and the monitors on "Aplicar". Cancel changes nothing.
#include <QDialog>

#include <array>
#include <memory>

class QCheckBox;
class QMenu;
class TErgoManager;
class TSignalMonitorDisplay;

namespace Ui {
class TSessionConfig;
}

class TSessionConfig : public QDialog {
  Q_OBJECT
 public:
  static constexpr int leadCount = 13;
  enum Panel { cleared = 0, column1 = 1, column2 = 2 };

  // Borrows everything; the two-panel button starts down when monitor 2 is not hidden.
  TSessionConfig(QWidget* owner, TSignalMonitorDisplay* monitor2, TSignalMonitorDisplay* monitor1,
                 TErgoManager* engine);
  // Throws: the dialog needs the monitors and the engine.
  explicit TSessionConfig(QWidget* owner);
  ~TSessionConfig() override;

  // The window's "configure screen" button: the dialog over the current engine, with the
  // CM5 boxes when "show/CM5" is set, shown modally. The window lays its monitors out
  // again afterwards.
  static void execute(QWidget* owner, TSignalMonitorDisplay* monitor2, TSignalMonitorDisplay* monitor1,
                      TErgoManager* engine);

  // Shows or hides the CM5 box of each panel; hidden, no monitor shows CM5.
  void setCM5Visible(bool visible);
  QCheckBox* box(Panel panel, int lead) const { return boxes[panel][lead]; }
  QMenu* shortcutMenu(Panel panel) const { return menus[panel]; }

  void retranslateUi();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void build();
  void FormShow();
  void ch_IClick(int lead);
  void sbTwoPanelsClick();
  void shortcutClick(int entry);
  void cbTemplatesChange(int index);
  void Button1Click();
  void setPanel(Panel panel, const std::array<bool, leadCount>& states);

  std::unique_ptr<Ui::TSessionConfig> ui;
  TSignalMonitorDisplay* monitor2 = nullptr;
  TSignalMonitorDisplay* monitor1 = nullptr;
  TErgoManager* engine = nullptr;
  std::array<std::array<QCheckBox*, leadCount>, 3> boxes{};
  std::array<QMenu*, 3> menus{};
  Panel popupPanel = cleared;  // the panel of the shortcut menu last opened
  bool showCM5 = true;
};
