#pragma once
// The study window's main view: the scrolling strip of the stored recording with its beat
// annotations, a toolbar for leads, scales, time jumps, display switches and events, and a
// side panel with the selected beat's stage, the stage's machine values and the heart rate
// against the predicted maximum and submaximal rates. Beats are never edited here.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "TFrameStudyView.h"

class QCheckBox;
class TECGFilter;
class TLinearEcgDisplay;

namespace Ui {
class TFrameECGView;
}

class TFrameECGView : public TFrameStudyView {
  Q_OBJECT
 public:
  static constexpr int leadCount = 13;
  // The lead names in `leadChannels` order.
  static const std::array<const char*, leadCount> leadNames;

  TFrameECGView(QWidget* owner, TErgoStudy* study);
  ~TFrameECGView() override;

  // Redraws the strip.
  void refreshView() override;

  // Index in the study's beat list of the beat last selected in the strip; 0 until then.
  int getSelectedBeat() const { return selectedBeat; }
  // The strip; the resting-ECG report reads its start time.
  TLinearEcgDisplay* display() const;

  // Channel of the lead in the study signal (-1 when the signal has no such lead).
  int leadChannel(int lead) const { return leadChannels[lead]; }

  // For the owner, each called with this view when assigned: after every beat selection,
  // after an event was added and the events file written, after a double click.
  std::function<void(TFrameECGView*)> OnBeatSelected;
  std::function<void(TFrameECGView*)> OnEventAdded;
  std::function<void(TFrameECGView*)> OnBeatDoubleClick;

  void retranslateUi();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void connectControls();
  void applyColors();

  void cbChannelsChange(int group);
  void syncLeadChecks();
  void checkLeadClick(QCheckBox* box);
  void btChannelsClick(bool down);
  void cbScaleChange();
  void cbTimeScaleChange();
  void checkFilteredECGClick(bool down);
  void btJumpToTimeClick();
  void ecgDisplaySelectBeat();
  void ecgDisplayDblClick();
  void showStageInfo();
  void goToStage(int step);
  void Button1Click();

  std::unique_ptr<TECGFilter> filter;
  std::array<int, leadCount> leadChannels{};
  bool showCM5 = false;
  int selectedBeat = 0;
  std::string stageText;

  std::unique_ptr<Ui::TFrameECGView> ui;
  std::array<QCheckBox*, leadCount> leadChecks{};
};
