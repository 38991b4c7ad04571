/*
 * Drives the ECG strip and the stage panel beside it. Toolbar controls change what the strip
 * draws, while a beat selected in the strip comes back through a callback, is kept in selectedBeat
 * and decides which stage the panel describes and where the previous and next stage buttons start
 * from. Leads are handled by a fixed index shared by the names, the check boxes, the groups and
 * leadChannels, which translates it into a channel of the study's signal. The strip may be drawing
 * the filter's output, so it has to be destroyed before the filter.
 */
#include "TFrameECGView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <cmath>
#include <optional>

#include "CatalogueTranslator.h"
#include "ClockTime.h"
#include "EcgColorData.h"
#include "Gauge.h"
#include "ModalResult.h"
#include "QtText.h"
#include "StageLabel.h"
#include "TBeatClassification.h"
#include "TECGFilter.h"
#include "TErgoDatabase.h"
#include "TErgoEventList.h"
#include "TErgoStudy.h"
#include "TFormEventEditor.h"
#include "TLinearEcgDisplay.h"
#include "TValue.h"
#include "TextFormat.h"
#include "Translation.h"
#include "WorkstationLocale.h"
#include "ui_TFrameECGView.h"

using i18n::_;

// These strings are also the keys given to findChannel(), so they must match the channel names in
// the recording. Changing the order means changing leadGroups, leadChecks and the cm5 index with
// it.
const std::array<const char*, TFrameECGView::leadCount> TFrameECGView::leadNames = {
    "I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6", "CM5"};

namespace {

// An index into leadNames, to be translated through leadChannels before it reaches the strip.
constexpr int cm5 = 12;
constexpr const char* noValue = "---";

// Leads shown by each entry of the lead-group list, in `leadNames` order.
constexpr std::array<std::array<bool, TFrameECGView::leadCount>, 7> leadGroups = {{
    {1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 0},
    {1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0},
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
}};

// "hh:mm:ss" as seconds of the day; nullopt when a field is not a number or out of range.
std::optional<double> parseTimeOfDay(const QString& text) {
  const QStringList fields = text.split(':');
  if (fields.size() != 3) return std::nullopt;
  const int limits[] = {24, 60, 60};
  double seconds = 0;
  for (int i = 0; i < 3; ++i) {
    const QString field = fields[i].trimmed();
    bool ok = true;
    // An empty field counts as zero, so "1::30" is accepted as 1:00:30.
    const int value = field.isEmpty() ? 0 : field.toInt(&ok);
    if (!ok || value < 0 || value >= limits[i]) return std::nullopt;
    // Each step shifts the earlier fields up by sixty: "1:02:03" goes 1, then 62, then 3723
    // seconds.
    seconds = seconds * 60 + value;
  }
  return seconds;
}

// Whole minutes and remaining seconds of the truncated value, two digits at least each.
QString minutesSeconds(double seconds) {
  // 125.9 becomes 125 and reads "02:05". Minutes are not wrapped into hours, so 6000 reads
  // "100:00".
  const int whole = static_cast<int>(seconds);
  return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QChar('0')).arg(whole % 60, 2, 10, QChar('0'));
}

// "%.1f %s" with the user's decimal separator.
QString valueWithUnits(double value, const std::string& units) {
  return toWorkstationDecimal(qs(text::formatFixed(value, 1))) + ' ' + qs(units);
}

// A predicted rate; none without one (no age, no prediction).
std::optional<double> predictedRate(TErgoStudy& study, const char* name) {
  if (!study.resultSet) return std::nullopt;
  // The cast gives null both for a missing result and for one of another type, and the negated
  // comparison below also turns away NaN.
  auto* value = dynamic_cast<TValue*>(study.resultSet->getResult(name));
  if (!value || !(value->value > 0)) return std::nullopt;
  return value->value;
}

// The working units of the stage readouts as set now; an unknown one is noted and its default used.
struct WorkingUnits {
  std::string speed, incline, workload;
};
WorkingUnits readUnits() {
  return {ergoDatabase->getConfigUnits("workingUnits/treadmillSpeed"),
          ergoDatabase->getConfigUnits("workingUnits/treadmillIncline"),
          ergoDatabase->getConfigUnits("workingUnits/ergometerWorkload")};
}

}  // namespace

TFrameECGView::TFrameECGView(QWidget* owner, TErgoStudy* study)
    : TFrameStudyView(owner, study), ui(std::make_unique<Ui::TFrameECGView>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  setObjectName("FrameECGView");
  ui->gaugeStageProgress->setShowText(false);
  ui->panelLeads->hide();
  // The time field shows the whole time however crowded its tool bar (a frame's and margins' slack).
  QLineEdit* jumpTime = ui->edJumpToTime;
  jumpTime->setMinimumWidth(jumpTime->fontMetrics().horizontalAdvance(jumpTime->text()) + 16);
  // Must follow the order of leadNames, since one index is used for both, and must be filled
  // before connectControls(), which connects the boxes found here.
  leadChecks = {ui->checkLeadI,   ui->checkLeadII, ui->checkLeadIII, ui->checkLeadaVR, ui->checkLeadaVL,
                ui->checkLeadaVF, ui->checkLeadV1, ui->checkLeadV2,  ui->checkLeadV3,  ui->checkLeadV4,
                ui->checkLeadV5,  ui->checkLeadV6, ui->checkLeadCM5};
  connectControls();

  // Built on the study's signal; its output is what the strip shows while the filter button is
  // down.
  filter = std::make_unique<TECGFilter>(study->signal);
  // Starts with all channels hidden. Later code shows channels through leadChannels, so a channel
  // whose name matches no lead stays hidden.
  for (int c = 0; c < study->signal->getChannelCount(); ++c) ui->ecgDisplay->setVisibleChannel(c, false);
  ui->ecgDisplay->setSignal(study->signal);
  ui->ecgDisplay->setBeatList(study->beatList);
  ui->ecgDisplay->setBeatClassification(study->classification);
  ui->ecgDisplay->setSelectMode(true);
  // The strip reports through plain function members instead of Qt signals. The lambdas capture
  // this view, which outlives the strip because the destructor deletes it.
  ui->ecgDisplay->OnSelectBeat = [this](TLinearEcgDisplay*) { ecgDisplaySelectBeat(); };
  ui->ecgDisplay->OnDblClick = [this](TLinearEcgDisplay*) { ecgDisplayDblClick(); };

  readUnits();  // an unknown unit is noted as the study opens
  showCM5 = ergoDatabase->getConfigBool("show/CM5");
  leadChecks[cm5]->setVisible(showCM5);
  applyColors();

  for (int lead = 0; lead < leadCount; ++lead) {
    // The recording may store its leads in any order or lack some, hence the lookup by name. Code
    // that uses leadChannels has to test for -1 first.
    const TChannel* channel = study->signal->findChannel(leadNames[lead]);
    leadChannels[lead] = channel ? channel->getIndex() : -1;
    // A lead the recording lacks cannot be chosen.
    leadChecks[lead]->setEnabled(channel != nullptr);
  }
  // Shows the first group, leads I, II and III, and sets the boxes to match. It needs the channel
  // map filled just above.
  cbChannelsChange(0);

  // A resting ECG has no stages to show or step through, so the panel and its buttons go, and the
  // event button Button1 with them. A study without a protocol keeps them.
  if (study->protocol && study->protocol->getType() == TErgoProtocol::ecg) {
    for (QWidget* widget : std::initializer_list<QWidget*>{ui->panelStageInfo, ui->sbStageInfo, ui->Button1,
                                                           ui->btPreviousStage, ui->btNextStage})
      widget->hide();
  }
}

// Child widgets are normally deleted by the QWidget base destructor, which runs after the members,
// the filter among them, are already gone. The explicit delete moves the strip ahead of that.
TFrameECGView::~TFrameECGView() {
  // The strip reads the filter's signal until it is gone.
  delete ui->ecgDisplay;
}

TLinearEcgDisplay* TFrameECGView::display() const {
  return ui->ecgDisplay;
}

void TFrameECGView::connectControls() {
  connect(ui->btChannels, &QToolButton::toggled, this, &TFrameECGView::btChannelsClick);
  connect(ui->edJumpToTime, &QLineEdit::returnPressed, this, &TFrameECGView::btJumpToTimeClick);
  connect(ui->btJumpToTime, &QPushButton::clicked, this, &TFrameECGView::btJumpToTimeClick);
  connect(ui->cbScale, &QComboBox::currentIndexChanged, this, &TFrameECGView::cbScaleChange);
  connect(ui->cbTimeScale, &QComboBox::currentIndexChanged, this, &TFrameECGView::cbTimeScaleChange);
  connect(ui->sbAnnotations, &QToolButton::toggled, this,
          [this](bool down) { ui->ecgDisplay->setShowAnnotations(down); });
  connect(ui->sbFilteredECG, &QToolButton::toggled, this, &TFrameECGView::checkFilteredECGClick);
  // isVisibleTo() tells whether the panel itself was hidden, even while the whole view is off
  // screen, where isVisible() would say false and the toggle would go the wrong way.
  connect(ui->sbStageInfo, &QToolButton::clicked, this,
          [this] { ui->panelStageInfo->setVisible(!ui->panelStageInfo->isVisibleTo(this)); });
  connect(ui->sbCalibrators, &QToolButton::toggled, this,
          [this](bool down) { ui->ecgDisplay->setShowCalibrator(down); });
  connect(ui->btPreviousStage, &QPushButton::clicked, this, [this] { goToStage(-1); });
  connect(ui->btNextStage, &QPushButton::clicked, this, [this] { goToStage(1); });
  connect(ui->Button1, &QPushButton::clicked, this, &TFrameECGView::Button1Click);
  // activated comes from the user alone and also when the current entry is picked again, so
  // choosing the same group restores it after single leads were switched.
  connect(ui->cbChannels, &QComboBox::activated, this, &TFrameECGView::cbChannelsChange);
  // clicked is not emitted by setChecked(), so syncLeadChecks() can set the boxes without running
  // checkLeadClick().
  for (QCheckBox* box : leadChecks)
    connect(box, &QCheckBox::clicked, this, [this, box] { checkLeadClick(box); });
}

void TFrameECGView::retranslateUi() {
  ui->retranslateUi(this);
}

// Sets the colours of the basic beat types first and those of the chosen colour group second, so
// the group wins where both name the same item. A code that is missing or not a number leaves the
// strip's own colour.
void TFrameECGView::applyColors() {
  for (int type = 0; type < TBeatClassification::basicTypeCount; ++type) {
    const std::string* label = TBeatClassification::getBasicTypeLabel(type);
    // Types are read up to the first one without a label; later ones are not tried.
    if (!label) break;
    if (const auto code = text::parseInt(ergoDatabase->getConfigString("colorCode/" + *label)))
      ui->ecgDisplay->setColorCode(*label, static_cast<long>(*code));
  }
  const EcgColorData* group = ergoDatabase->findColorGroup(ergoDatabase->getConfigString("colorGroup/name"));
  if (!group) return;
  for (const auto& [name, code] : colorCodes(*group)) ui->ecgDisplay->setColorCode(name, code);
}

void TFrameECGView::refreshView() {
  ui->ecgDisplay->updateGraphic();
}

void TFrameECGView::showEvent(QShowEvent* event) {
  leadChecks[cm5]->setVisible(showCM5);
  TFrameStudyView::showEvent(event);
}

void TFrameECGView::cbChannelsChange(int group) {
  if (group < 0 || group >= static_cast<int>(leadGroups.size())) return;
  std::array<bool, leadCount> shown = leadGroups[group];
  // CM5 is cleared whatever the table says, even for the last group, which lists it. Choosing a
  // group therefore always hides CM5, and its own check box is the way to show it.
  shown[cm5] = false;
  for (int lead = 0; lead < leadCount; ++lead)
    if (leadChannels[lead] >= 0) ui->ecgDisplay->setVisibleChannel(leadChannels[lead], shown[lead]);
  syncLeadChecks();
}

// Reads the state back from the strip instead of remembering it, so the boxes agree with the strip
// after a group choice or when the panel opens. A lead missing from the recording is left
// unchecked.
void TFrameECGView::syncLeadChecks() {
  for (int lead = 0; lead < leadCount; ++lead)
    leadChecks[lead]->setChecked(leadChannels[lead] >= 0 &&
                                 ui->ecgDisplay->getVisibleChannel(leadChannels[lead]));
}

void TFrameECGView::checkLeadClick(QCheckBox* box) {
  for (int lead = 0; lead < leadCount; ++lead)
    if (leadChecks[lead] == box && leadChannels[lead] >= 0)
      ui->ecgDisplay->setVisibleChannel(leadChannels[lead], box->isChecked());
}

void TFrameECGView::btChannelsClick(bool down) {
  if (!down) {
    ui->panelLeads->hide();
    return;
  }
  // The size is worked out at each opening, because the CM5 box may be hidden and take no room.
  ui->panelLeads->adjustSize();
  // Places the panel's top left corner just under the button, converted to this view's
  // coordinates; raise() then keeps it above the strip.
  ui->panelLeads->move(ui->btChannels->mapTo(this, QPoint(0, ui->btChannels->height())));
  ui->panelLeads->raise();
  ui->panelLeads->show();
  syncLeadChecks();
}

void TFrameECGView::cbScaleChange() {
  const auto x = text::parseDouble(ui->cbScale->currentText().toStdString());
  // The factor runs against the number in the list: 20 gives 0.5 and 5 gives 2. A text without a
  // positive number keeps the present scale and avoids a division by zero.
  if (x && *x > 0) ui->ecgDisplay->setHeightUnit(10.0 / *x);
}

void TFrameECGView::cbTimeScaleChange() {
  const auto x = text::parseDouble(ui->cbTimeScale->currentText().toStdString());
  // Works like the height scale but relative to 25, so 50 gives 0.5 and 12.5 gives 2.
  if (x && *x > 0) ui->ecgDisplay->setWidthUnit(25.0 / *x);
}

void TFrameECGView::checkFilteredECGClick(bool down) {
  // Swaps the signal pointer and nothing else; the beats, scales and visible channels are set
  // apart from it.
  ui->ecgDisplay->setSignal(down ? filter->output : study->signal);
}

void TFrameECGView::btJumpToTimeClick() {
  const auto seconds = parseTimeOfDay(ui->edJumpToTime->text());
  if (!seconds) {
    QMessageBox::warning(this, QString(), qs(i18n::_("La hora ingresada no es válida")));
    ui->edJumpToTime->setFocus();
    return;
  }
  // The strip takes seconds from the start of the recording, as goToStage() also passes, so
  // "00:05:00" moves it to second 300.
  ui->ecgDisplay->setStartTime(*seconds);
}

void TFrameECGView::ecgDisplaySelectBeat() {
  // The strip's beat id is used directly as an index into beatList. It is stored before the panel
  // and the owner are told, so getSelectedBeat() is already right inside the callback.
  selectedBeat = ui->ecgDisplay->getSelectedBeatId();
  showStageInfo();
  if (OnBeatSelected) OnBeatSelected(this);
}

void TFrameECGView::ecgDisplayDblClick() {
  selectedBeat = ui->ecgDisplay->getSelectedBeatId();
  if (OnBeatDoubleClick) OnBeatDoubleClick(this);
}

// Fills the panel in two steps. The protocol name and predicted rates need no beat and are always
// set; the rest needs a selected beat that lies in a stage, and without one the method returns and
// leaves the earlier readings standing.
void TFrameECGView::showStageInfo() {
  TErgoProtocol& protocol = *study->protocol;
  ui->lbProtocol->setText(qs(protocol.getName()));
  const auto maxBPM = predictedRate(*study, "PREDICTED_MAX_BPM");
  const auto subMaxBPM = predictedRate(*study, "PREDICTED_SUBMAX_BPM");
  ui->lbMaxBPM->setText(maxBPM ? QString::number(static_cast<int>(*maxBPM)) : noValue);
  ui->lbSubMaxBPM->setText(subMaxBPM ? QString::number(static_cast<int>(*subMaxBPM)) : noValue);
  // Without a prediction the gauge gets a maximum of 0, while its label shows dashes.
  ui->gaugeMaxBPM->setMaxValue(maxBPM ? static_cast<int>(*maxBPM) : 0);
  ui->gaugeSubMaxBPM->setMaxValue(subMaxBPM ? static_cast<int>(*subMaxBPM) : 0);
  if (selectedBeat < 0) return;
  TBeat beat;
  if (!study->beatList->getBeat(selectedBeat, beat)) return;
  const double t = beat.time;
  const int index = protocol.getStageIndexAt(t);
  if (index < 0) return;
  const TErgoProtocolStage& stage = *protocol.getStage(index);

  // The stage's number within its phase, counted from 1. With 2 rest and 4 exercise stages, index
  // 3 gives 4 - 2 = 2, the second exercise stage, and index 6 gives 7 - 2 - 4 = 1, the first
  // recovery stage. This relies on the protocol keeping its stages in the order rest, exercise,
  // recovery.
  int number = 0;
  const int n = index + 1;
  const int rests = protocol.countStagesInPhase(0);
  switch (stage.getPhase()) {
    case 0:
      stageText = _("Reposo");
      number = n;
      break;
    case 1:
      stageText = _("Esfuerzo");
      number = n - rests;
      break;
    case 2:
      stageText = _("Recuperación");
      number = n - rests - protocol.countStagesInPhase(1);
      break;
    default:
      break;
  }
  ui->lbStage->setText(qs(stageLabel(number, stageText)));

  // Cleared first because each machine fills its own readouts alone; otherwise values could remain
  // that do not belong to this protocol.
  ui->lbSpeed->setText(noValue);
  ui->lbIncline->setText(noValue);
  ui->lbWorkload->setText(noValue);
  const WorkingUnits units = readUnits();  // as set now: a change reaches an open study window
  if (protocol.getType() == TErgoProtocol::treadmill) {
    // The value is requested in the same units that are printed after it, so number and label
    // cannot disagree.
    ui->lbSpeed->setText(valueWithUnits(stage.getParameter("speed", units.speed), units.speed));
    ui->lbIncline->setText(valueWithUnits(stage.getParameter("incline", units.incline), units.incline));
  } else if (protocol.getType() == TErgoProtocol::ergometer) {
    ui->lbWorkload->setText(valueWithUnits(stage.getParameter("workload", units.workload), units.workload));
  }

  const double stageStart = protocol.getStageStartTime(index);
  ui->lbStageDuration->setText(minutesSeconds(stage.getDuration()));
  ui->lbProtocolTimer->setText(minutesSeconds(t));
  // Beat time and stage start share one time scale, so their difference is the time spent in the
  // stage.
  ui->lbStageTimer->setText(minutesSeconds(t - stageStart));
  // A whole percentage, cut down: 45 s into a 180 s stage gives 25. A stage without duration shows
  // 0 instead of dividing by zero.
  ui->gaugeStageProgress->setProgress(
      stage.getDuration() > 0 ? static_cast<int>((t - stageStart) * 100 / stage.getDuration()) : 0);

  const int heartRate = static_cast<int>(std::lround(beat.getGlobalValue(TBeat::heartRate)));
  // A beat without a rate leaves the last number on display, though the gauges below still drop to
  // 0.
  if (heartRate > 0) ui->lbBPM->setText(QString::number(heartRate));
  // The gauges compare with the predicted rates during exercise only; in rest and recovery they
  // stand at 0.
  const int shown = stage.getPhase() == 1 ? heartRate : 0;
  ui->gaugeMaxBPM->setProgress(shown);
  ui->gaugeSubMaxBPM->setProgress(shown);
  ui->panelStageInfo->repaint();
}

// Moves from the stage of the selected beat, not from the stretch in view, so scrolling the strip
// does not change where a step leads.
void TFrameECGView::goToStage(int step) {
  if (selectedBeat < 0) return;
  TBeat beat;
  if (!study->beatList->getBeat(selectedBeat, beat)) return;
  const TErgoProtocol& protocol = *study->protocol;
  const int k = protocol.getStageIndexAt(beat.time);
  // Stays -1, meaning no move, at the first stage going back and at the last going forward. A beat
  // before the first stage has index -1, and a step forward takes it to stage 0.
  int target = -1;
  if (step < 0 && k > 0) target = k - 1;
  if (step > 0 && k < protocol.getStageCount() - 1) target = k + 1;
  if (target < 0) return;
  const double start = protocol.getStageStartTime(target);
  ui->ecgDisplay->setStartTime(start);
  TBeat first;
  // Marks "nothing found": if the beat list is empty the id remains -1 and the selection is not
  // touched.
  first.id = -1;
  // Past the last beat the search leaves that beat in `first`, and it is selected.
  study->beatList->findFirstBeatAfter(start, first);
  if (first.id >= 0) ui->ecgDisplay->setSelectedBeatId(first.id);
}

void TFrameECGView::Button1Click() {
  // Holds a temporary editor when the shared form does not exist, and deletes it on return; the
  // shared one is only borrowed.
  std::unique_ptr<TFormEventEditor> own;
  TFormEventEditor* editor = FormEventEditor;
  if (!editor) {
    own = std::make_unique<TFormEventEditor>(this);
    editor = own.get();
  }
  const double signalStart = ui->ecgDisplay->getSignalStart();
  const double start = ui->ecgDisplay->getStartTime();
  editor->description.clear();
  // The editor works with dates counted in days, the strip with seconds from the recording's
  // start. The stretch in view is proposed: at 60 s with a 10 s view, the event runs from 60 s to
  // 70 s after signalStart.
  editor->startTime = signalStart + daysFromSeconds(start);
  editor->endTime = signalStart + daysFromSeconds(start + ui->ecgDisplay->getViewDuration());
  editor->showInReport = true;
  editor->setActionVisible(false);
  // The event is created after this test, so cancelling leaves the list and its file as they were.
  if (showModal(*editor) != mrOk) return;
  TErgoEvent* event = study->eventList->addEvent();
  event->position = secondsFromDays(editor->startTime);
  event->duration = secondsFromDays(editor->endTime - editor->startTime);
  event->setDescription(editor->description);
  event->showReport = editor->showInReport;
  study->eventList->save();
  if (OnEventAdded) OnEventAdded(this);
}
