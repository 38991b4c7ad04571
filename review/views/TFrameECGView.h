#pragma once
// The study window's main view: the scrolling strip of the stored recording with its beat
// annotations, a toolbar for leads, scales, time jumps, display switches and events, and a
// side panel with the selected beat's stage, the stage's machine values and the heart rate
// against the predicted maximum and submaximal rates. Beats are never edited here.
#include <QLabel>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "TFrameStudyView.h"

class Gauge;
class QCheckBox;
class QComboBox;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class TECGFilter;
class TLinearEcgDisplay;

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
  TLinearEcgDisplay* display() const { return ecgDisplay; }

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
  void buildToolbar(QWidget* bar);
  QWidget* buildStagePanel();
  void buildLeadPanel();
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
  std::string speedUnits, inclineUnits, workloadUnits;
  bool showCM5 = false;
  int selectedBeat = 0;
  std::string stageText;

  TLinearEcgDisplay* ecgDisplay;
  QToolButton* btChannels;
  QLabel* Label3;
  QLineEdit* edJumpToTime;
  QPushButton* btJumpToTime;
  QComboBox* cbScale;
  QLabel* lbScaleUnits;
  QComboBox* cbTimeScale;
  QLabel* lbTimeScaleUnits;
  QToolButton* sbAnnotations;
  QToolButton* sbFilteredECG;
  QToolButton* sbStageInfo;
  QToolButton* sbCalibrators;
  QPushButton* btPreviousStage;
  QPushButton* btNextStage;
  QPushButton* Button1;
  QFrame* panelLeads;
  QComboBox* cbChannels;
  std::array<QCheckBox*, leadCount> leadChecks{};
  QFrame* panelStageInfo;
  QLabel *lbProtocol, *lbProtocolTimer, *lbStage, *lbStageTimer, *lbStageDuration;
  QLabel *lbSpeed, *lbIncline, *lbWorkload, *lbBPM, *lbMaxBPM, *lbSubMaxBPM;
  QLabel *lbElapsedCaption, *lbSpeedCaption, *lbInclineCaption, *lbWorkloadCaption, *lbBPMCaption,
      *lbMaxCaption, *lbSubMaxCaption;
  Gauge *gaugeStageProgress, *gaugeMaxBPM, *gaugeSubMaxBPM;
};
