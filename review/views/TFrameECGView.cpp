#include "TFrameECGView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

#include "ClockTime.h"
#include "EcgColorData.h"
#include "Gauge.h"
#include "ModalResult.h"
#include "QtText.h"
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

using i18n::_;

const std::array<const char*, TFrameECGView::leadCount> TFrameECGView::leadNames = {
    "I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6", "CM5"};

namespace {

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
    const int value = field.isEmpty() ? 0 : field.toInt(&ok);
    if (!ok || value < 0 || value >= limits[i]) return std::nullopt;
    seconds = seconds * 60 + value;
  }
  return seconds;
}

// Whole minutes and remaining seconds of the truncated value, two digits at least each.
QString minutesSeconds(double seconds) {
  const int whole = static_cast<int>(seconds);
  return QStringLiteral("%1:%2").arg(whole / 60, 2, 10, QChar('0')).arg(whole % 60, 2, 10, QChar('0'));
}

// "%.1f %s" with the user's decimal separator.
QString valueWithUnits(double value, const std::string& units) {
  return toWorkstationDecimal(qs(text::formatFixed(value, 1))) + ' ' + qs(units);
}

std::optional<double> resultValue(TErgoStudy& study, const char* name) {
  if (!study.resultSet) return std::nullopt;
  auto* value = dynamic_cast<TValue*>(study.resultSet->getResult(name));
  if (!value) return std::nullopt;
  return value->value;
}

QToolButton* toggle(QWidget* parent, const char* name, bool down) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setCheckable(true);
  button->setChecked(down);
  button->setAutoRaise(true);
  return button;
}

QLabel* valueLabel(QWidget* parent, const char* name, const char* text = noValue) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setObjectName(name);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

TFrameECGView::TFrameECGView(QWidget* owner, TErgoStudy* study) : TFrameStudyView(owner, study) {
  setObjectName("FrameECGView");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QWidget(this);
  bar->setObjectName("panelToolbar");
  bar->setFixedHeight(29);
  buildToolbar(bar);
  layout->addWidget(bar);
  auto* body = new QHBoxLayout;
  body->setSpacing(0);
  ecgDisplay = new TLinearEcgDisplay(this);
  ecgDisplay->setObjectName("ecgDisplay");
  body->addWidget(ecgDisplay, 1);
  body->addWidget(buildStagePanel());
  layout->addLayout(body, 1);
  buildLeadPanel();

  filter = std::make_unique<TECGFilter>(study->signal);
  for (int c = 0; c < study->signal->getChannelCount(); ++c) ecgDisplay->setVisibleChannel(c, false);
  ecgDisplay->setSignal(study->signal);
  ecgDisplay->setBeatList(study->beatList);
  ecgDisplay->setBeatClassification(study->classification);
  ecgDisplay->setSelectMode(true);
  ecgDisplay->OnSelectBeat = [this](TLinearEcgDisplay*) { ecgDisplaySelectBeat(); };
  ecgDisplay->OnDblClick = [this](TLinearEcgDisplay*) { ecgDisplayDblClick(); };

  speedUnits = ergoDatabase->getConfigString("workingUnits/treadmillSpeed");
  inclineUnits = ergoDatabase->getConfigString("workingUnits/treadmillIncline");
  workloadUnits = ergoDatabase->getConfigString("workingUnits/ergometerWorkload");
  showCM5 = ergoDatabase->getConfigBool("show/CM5");
  leadChecks[cm5]->setVisible(showCM5);
  applyColors();

  for (int lead = 0; lead < leadCount; ++lead) {
    const TChannel* channel = study->signal->findChannel(leadNames[lead]);
    leadChannels[lead] = channel ? channel->getIndex() : -1;
    // A lead the recording lacks cannot be chosen.
    leadChecks[lead]->setEnabled(channel != nullptr);
  }
  cbChannelsChange(0);

  if (study->protocol && study->protocol->getType() == 2) {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{panelStageInfo, sbStageInfo, Button1, btPreviousStage, btNextStage})
      widget->hide();
  }
  retranslateUi();
}

TFrameECGView::~TFrameECGView() {
  // The strip reads the filter's signal until it is gone.
  delete ecgDisplay;
}

void TFrameECGView::buildToolbar(QWidget* bar) {
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(2, 1, 2, 1);
  row->setSpacing(4);
  btChannels = toggle(bar, "btChannels", false);
  connect(btChannels, &QToolButton::toggled, this, &TFrameECGView::btChannelsClick);
  Label3 = new QLabel(bar);
  Label3->setObjectName("Label3");
  edJumpToTime = new QLineEdit(bar);
  edJumpToTime->setObjectName("edJumpToTime");
  edJumpToTime->setInputMask("99:99:99");
  edJumpToTime->setText("00:00:00");
  edJumpToTime->setFixedWidth(edJumpToTime->fontMetrics().horizontalAdvance("00:00:00") + 16);
  connect(edJumpToTime, &QLineEdit::returnPressed, this, &TFrameECGView::btJumpToTimeClick);
  btJumpToTime = new QPushButton("->", bar);
  btJumpToTime->setObjectName("btJumpToTime");
  btJumpToTime->setFixedWidth(30);
  connect(btJumpToTime, &QPushButton::clicked, this, &TFrameECGView::btJumpToTimeClick);
  cbScale = new QComboBox(bar);
  cbScale->setObjectName("cbScale");
  cbScale->addItems({"5", "10", "15", "20"});
  cbScale->setCurrentIndex(1);
  connect(cbScale, &QComboBox::currentIndexChanged, this, &TFrameECGView::cbScaleChange);
  lbScaleUnits = new QLabel("mm/mV", bar);
  cbTimeScale = new QComboBox(bar);
  cbTimeScale->setObjectName("cbTimeScale");
  cbTimeScale->addItems({"12.5", "25", "50"});
  cbTimeScale->setCurrentIndex(1);
  connect(cbTimeScale, &QComboBox::currentIndexChanged, this, &TFrameECGView::cbTimeScaleChange);
  lbTimeScaleUnits = new QLabel(bar);
  sbAnnotations = toggle(bar, "sbAnnotations", true);
  connect(sbAnnotations, &QToolButton::toggled, this,
          [this](bool down) { ecgDisplay->setShowAnnotations(down); });
  sbFilteredECG = toggle(bar, "sbFilteredECG", false);
  connect(sbFilteredECG, &QToolButton::toggled, this, &TFrameECGView::checkFilteredECGClick);
  sbStageInfo = toggle(bar, "sbStageInfo", true);
  connect(sbStageInfo, &QToolButton::clicked, this,
          [this] { panelStageInfo->setVisible(!panelStageInfo->isVisibleTo(this)); });
  sbCalibrators = toggle(bar, "sbCalibrators", true);
  connect(sbCalibrators, &QToolButton::toggled, this,
          [this](bool down) { ecgDisplay->setShowCalibrator(down); });
  btPreviousStage = new QPushButton("<<", bar);
  btPreviousStage->setObjectName("btPreviousStage");
  btPreviousStage->setFixedWidth(30);
  connect(btPreviousStage, &QPushButton::clicked, this, [this] { goToStage(-1); });
  btNextStage = new QPushButton(">>", bar);
  btNextStage->setObjectName("btNextStage");
  btNextStage->setFixedWidth(30);
  connect(btNextStage, &QPushButton::clicked, this, [this] { goToStage(1); });
  Button1 = new QPushButton(bar);
  Button1->setObjectName("Button1");
  connect(Button1, &QPushButton::clicked, this, &TFrameECGView::Button1Click);
  for (QWidget* widget :
       std::initializer_list<QWidget*>{btChannels, Label3, edJumpToTime, btJumpToTime, cbScale, lbScaleUnits,
                                       cbTimeScale, lbTimeScaleUnits, sbAnnotations, sbFilteredECG,
                                       sbStageInfo, sbCalibrators, btPreviousStage, btNextStage, Button1})
    row->addWidget(widget);
  row->addStretch(1);
}

QWidget* TFrameECGView::buildStagePanel() {
  panelStageInfo = new QFrame(this);
  panelStageInfo->setObjectName("panelStageInfo");
  panelStageInfo->setFixedWidth(150);
  auto* column = new QVBoxLayout(panelStageInfo);
  column->setContentsMargins(3, 3, 3, 3);
  const auto box = [&](const char* name) {
    auto* group = new QGroupBox(panelStageInfo);
    group->setObjectName(name);
    column->addWidget(group);
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);
    return grid;
  };
  const auto caption = [&](const char* name) {
    auto* label = new QLabel(panelStageInfo);
    label->setObjectName(name);
    return label;
  };

  QGridLayout* protocolBox = box("boxProtocol");
  lbProtocol = valueLabel(panelStageInfo, "lbProtocol");
  lbProtocol->setWordWrap(true);
  lbElapsedCaption = caption("lbElapsedCaption");
  lbProtocolTimer = valueLabel(panelStageInfo, "lbProtocolTimer", "00:00");
  lbStage = valueLabel(panelStageInfo, "lbStage");
  lbStageTimer = valueLabel(panelStageInfo, "lbStageTimer", "00:00");
  lbStageDuration = valueLabel(panelStageInfo, "lbStageDuration", "00:00");
  gaugeStageProgress = new Gauge(panelStageInfo, false);
  gaugeStageProgress->setObjectName("gaugeStageProgress");
  protocolBox->addWidget(lbProtocol, 0, 0, 1, 2);
  protocolBox->addWidget(lbElapsedCaption, 1, 0);
  protocolBox->addWidget(lbProtocolTimer, 1, 1);
  protocolBox->addWidget(lbStage, 2, 0, 1, 2);
  auto* stageTimes = new QHBoxLayout;
  stageTimes->addWidget(lbStageTimer);
  stageTimes->addWidget(new QLabel(" / ", panelStageInfo));
  stageTimes->addWidget(lbStageDuration);
  stageTimes->addStretch(1);
  protocolBox->addLayout(stageTimes, 3, 0, 1, 2);
  protocolBox->addWidget(gaugeStageProgress, 4, 0, 1, 2);

  QGridLayout* machineBox = box("boxMachine");
  lbSpeedCaption = caption("lbSpeedCaption");
  lbInclineCaption = caption("lbInclineCaption");
  lbWorkloadCaption = caption("lbWorkloadCaption");
  lbSpeed = valueLabel(panelStageInfo, "lbSpeed");
  lbIncline = valueLabel(panelStageInfo, "lbIncline");
  lbWorkload = valueLabel(panelStageInfo, "lbWorkload");
  machineBox->addWidget(lbSpeedCaption, 0, 0);
  machineBox->addWidget(lbSpeed, 0, 1);
  machineBox->addWidget(lbInclineCaption, 1, 0);
  machineBox->addWidget(lbIncline, 1, 1);
  machineBox->addWidget(lbWorkloadCaption, 2, 0);
  machineBox->addWidget(lbWorkload, 2, 1);

  QGridLayout* rateBox = box("boxHeartRate");
  lbBPMCaption = caption("lbBPMCaption");
  lbMaxCaption = caption("lbMaxCaption");
  lbSubMaxCaption = caption("lbSubMaxCaption");
  lbBPM = valueLabel(panelStageInfo, "lbBPM");
  lbMaxBPM = valueLabel(panelStageInfo, "lbMaxBPM");
  lbSubMaxBPM = valueLabel(panelStageInfo, "lbSubMaxBPM");
  gaugeMaxBPM = new Gauge(panelStageInfo);
  gaugeMaxBPM->setObjectName("gaugeMaxBPM");
  gaugeSubMaxBPM = new Gauge(panelStageInfo);
  gaugeSubMaxBPM->setObjectName("gaugeSubMaxBPM");
  rateBox->addWidget(lbBPMCaption, 0, 0);
  rateBox->addWidget(lbBPM, 0, 1);
  rateBox->addWidget(lbMaxCaption, 1, 0);
  rateBox->addWidget(lbMaxBPM, 1, 1);
  rateBox->addWidget(gaugeMaxBPM, 2, 0, 1, 2);
  rateBox->addWidget(lbSubMaxCaption, 3, 0);
  rateBox->addWidget(lbSubMaxBPM, 3, 1);
  rateBox->addWidget(gaugeSubMaxBPM, 4, 0, 1, 2);
  column->addStretch(1);
  return panelStageInfo;
}

void TFrameECGView::buildLeadPanel() {
  panelLeads = new QFrame(this);
  panelLeads->setObjectName("panelLeads");
  panelLeads->setFrameShape(QFrame::Panel);
  panelLeads->setFrameShadow(QFrame::Raised);
  panelLeads->setAutoFillBackground(true);
  auto* grid = new QGridLayout(panelLeads);
  cbChannels = new QComboBox(panelLeads);
  cbChannels->setObjectName("cbChannels");
  cbChannels->addItems({"I, II, III", "aVR, aVL, aVF", "V1, V2, V3", "V4, V5, V6",
                        "I, II, III, aVR, aVL, aVF", "V1, V2, V3, V4, V5, V6 ", ""});
  connect(cbChannels, &QComboBox::activated, this, &TFrameECGView::cbChannelsChange);
  grid->addWidget(cbChannels, 0, 0, 1, 3);
  for (int lead = 0; lead < leadCount; ++lead) {
    auto* box = new QCheckBox(leadNames[lead], panelLeads);
    box->setObjectName(QStringLiteral("checkLead") + leadNames[lead]);
    connect(box, &QCheckBox::clicked, this, [this, box] { checkLeadClick(box); });
    grid->addWidget(box, 1 + lead / 3, lead % 3);
    leadChecks[lead] = box;
  }
  panelLeads->hide();
}

void TFrameECGView::retranslateUi() {
  btChannels->setText(qs(_("Ver canales ...")));
  Label3->setText(qs(_("Ir a horario")));
  cbScale->setToolTip(qs(_("Escala (mV/cm)")));
  lbTimeScaleUnits->setText(qs(_("mm/seg")));
  sbAnnotations->setText(qs(_("Anotaciones")));
  sbFilteredECG->setText(qs(_("ECG filtrado")));
  sbStageInfo->setText(qs(_("Datos etapa")));
  sbCalibrators->setText(qs(_("Referencia")));
  btPreviousStage->setToolTip(qs(_("Etapa anterior")));
  btNextStage->setToolTip(qs(_("Próxima etapa")));
  Button1->setText(qs(_("Evento...")));
  cbChannels->setItemText(6, qs(_("Todos")));
  lbElapsedCaption->setText(qs(_("Transcurrido")));
  lbSpeedCaption->setText(qs(_("Velocidad")));
  lbInclineCaption->setText(qs(_("Inclinación")));
  lbWorkloadCaption->setText(qs(_("Carga")));
  lbBPMCaption->setText(qs(_("FC")));
  lbMaxCaption->setText(qs(_("Max.")));
  lbSubMaxCaption->setText(qs(_("Submax.")));
}

void TFrameECGView::applyColors() {
  for (int type = 0; type < TBeatClassification::basicTypeCount; ++type) {
    const std::string* label = TBeatClassification::getBasicTypeLabel(type);
    if (!label) break;
    if (const auto code = text::parseInt(ergoDatabase->getConfigString("colorCode/" + *label)))
      ecgDisplay->setColorCode(*label, static_cast<long>(*code));
  }
  const EcgColorData* group = ergoDatabase->findColorGroup(ergoDatabase->getConfigString("colorGroup/name"));
  if (!group) return;
  for (const auto* lines : {&group->colorBase, &group->colorPoint, &group->colorClass}) {
    for (const std::string& line : *lines) {
      const auto equals = line.find('=');
      if (equals == std::string::npos || equals == 0) continue;
      if (const auto code = text::parseInt(std::string_view(line).substr(equals + 1)))
        ecgDisplay->setColorCode(line.substr(0, equals), static_cast<long>(*code));
    }
  }
}

void TFrameECGView::refreshView() {
  ecgDisplay->updateGraphic();
}

void TFrameECGView::showEvent(QShowEvent* event) {
  leadChecks[cm5]->setVisible(showCM5);
  TFrameStudyView::showEvent(event);
}

void TFrameECGView::cbChannelsChange(int group) {
  if (group < 0 || group >= static_cast<int>(leadGroups.size())) return;
  std::array<bool, leadCount> shown = leadGroups[group];
  shown[cm5] = false;
  for (int lead = 0; lead < leadCount; ++lead)
    if (leadChannels[lead] >= 0) ecgDisplay->setVisibleChannel(leadChannels[lead], shown[lead]);
  syncLeadChecks();
}

void TFrameECGView::syncLeadChecks() {
  for (int lead = 0; lead < leadCount; ++lead)
    leadChecks[lead]->setChecked(leadChannels[lead] >= 0 &&
                                 ecgDisplay->getVisibleChannel(leadChannels[lead]));
}

void TFrameECGView::checkLeadClick(QCheckBox* box) {
  for (int lead = 0; lead < leadCount; ++lead)
    if (leadChecks[lead] == box && leadChannels[lead] >= 0)
      ecgDisplay->setVisibleChannel(leadChannels[lead], box->isChecked());
}

void TFrameECGView::btChannelsClick(bool down) {
  if (!down) {
    panelLeads->hide();
    return;
  }
  panelLeads->adjustSize();
  panelLeads->move(btChannels->mapTo(this, QPoint(0, btChannels->height())));
  panelLeads->raise();
  panelLeads->show();
  syncLeadChecks();
}

void TFrameECGView::cbScaleChange() {
  const auto x = text::parseDouble(cbScale->currentText().toStdString());
  if (x && *x > 0) ecgDisplay->setHeightUnit(10.0 / *x);
}

void TFrameECGView::cbTimeScaleChange() {
  const auto x = text::parseDouble(cbTimeScale->currentText().toStdString());
  if (x && *x > 0) ecgDisplay->setWidthUnit(25.0 / *x);
}

void TFrameECGView::checkFilteredECGClick(bool down) {
  ecgDisplay->setSignal(down ? filter->output : study->signal);
}

void TFrameECGView::btJumpToTimeClick() {
  const auto seconds = parseTimeOfDay(edJumpToTime->text());
  if (!seconds) {
    // Shown as it stands, without the catalogue.
    QMessageBox::warning(this, QString(), QStringLiteral("La hora ingresada no es válida"));
    edJumpToTime->setFocus();
    return;
  }
  ecgDisplay->setStartTime(*seconds);
}

void TFrameECGView::ecgDisplaySelectBeat() {
  selectedBeat = ecgDisplay->getSelectedBeatId();
  showStageInfo();
  if (OnBeatSelected) OnBeatSelected(this);
}

void TFrameECGView::ecgDisplayDblClick() {
  selectedBeat = ecgDisplay->getSelectedBeatId();
  if (OnBeatDoubleClick) OnBeatDoubleClick(this);
}

void TFrameECGView::showStageInfo() {
  TErgoProtocol& protocol = *study->protocol;
  lbProtocol->setText(qs(protocol.getName()));
  const auto maxBPM = resultValue(*study, "PREDICTED_MAX_BPM");
  const auto subMaxBPM = resultValue(*study, "PREDICTED_SUBMAX_BPM");
  lbMaxBPM->setText(maxBPM ? QString::number(static_cast<int>(*maxBPM)) : noValue);
  lbSubMaxBPM->setText(subMaxBPM ? QString::number(static_cast<int>(*subMaxBPM)) : noValue);
  gaugeMaxBPM->setMaxValue(maxBPM ? static_cast<int>(*maxBPM) : 0);
  gaugeSubMaxBPM->setMaxValue(subMaxBPM ? static_cast<int>(*subMaxBPM) : 0);
  if (selectedBeat < 0) return;
  TBeat beat;
  if (!study->beatList->getBeat(selectedBeat, beat)) return;
  const double t = beat.time;
  const int index = protocol.getStageIndexAt(t);
  if (index < 0) return;
  const TErgoProtocolStage& stage = *protocol.getStage(index);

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
  lbStage->setText(QStringLiteral("%1º %2").arg(number).arg(qs(stageText)));

  lbSpeed->setText(noValue);
  lbIncline->setText(noValue);
  lbWorkload->setText(noValue);
  if (protocol.getType() == 0) {
    lbSpeed->setText(valueWithUnits(stage.getParameter("speed", speedUnits), speedUnits));
    lbIncline->setText(valueWithUnits(stage.getParameter("incline", inclineUnits), inclineUnits));
  } else if (protocol.getType() == 1) {
    lbWorkload->setText(valueWithUnits(stage.getParameter("workload", workloadUnits), workloadUnits));
  }

  const double stageStart = protocol.getStageStartTime(index);
  lbStageDuration->setText(minutesSeconds(stage.getDuration()));
  lbProtocolTimer->setText(minutesSeconds(t));
  lbStageTimer->setText(minutesSeconds(t - stageStart));
  gaugeStageProgress->setProgress(
      stage.getDuration() > 0 ? static_cast<int>((t - stageStart) * 100 / stage.getDuration()) : 0);

  const int heartRate = static_cast<int>(beat.getGlobalValue(TBeat::heartRate));
  if (heartRate > 0) lbBPM->setText(QString::number(heartRate));
  const int shown = stage.getPhase() == 1 ? heartRate : 0;
  gaugeMaxBPM->setProgress(shown);
  gaugeSubMaxBPM->setProgress(shown);
  panelStageInfo->repaint();
}

void TFrameECGView::goToStage(int step) {
  if (selectedBeat < 0) return;
  TBeat beat;
  if (!study->beatList->getBeat(selectedBeat, beat)) return;
  const TErgoProtocol& protocol = *study->protocol;
  const int k = protocol.getStageIndexAt(beat.time);
  int target = -1;
  if (step < 0 && k > 0) target = k - 1;
  if (step > 0 && k < protocol.getStageCount() - 1) target = k + 1;
  if (target < 0) return;
  const double start = protocol.getStageStartTime(target);
  ecgDisplay->setStartTime(start);
  TBeat first;
  first.id = -1;
  // Past the last beat the search leaves that beat in `first`, and it is selected.
  study->beatList->findFirstBeatAfter(start, first);
  if (first.id >= 0) ecgDisplay->setSelectedBeatId(first.id);
}

void TFrameECGView::Button1Click() {
  std::unique_ptr<TFormEventEditor> own;
  TFormEventEditor* editor = FormEventEditor;
  if (!editor) {
    own = std::make_unique<TFormEventEditor>(this);
    editor = own.get();
  }
  const double signalStart = ecgDisplay->getSignalStart();
  const double start = ecgDisplay->getStartTime();
  editor->description.clear();
  editor->startTime = signalStart + daysFromSeconds(start);
  editor->endTime = signalStart + daysFromSeconds(start + ecgDisplay->getViewDuration());
  editor->showInReport = true;
  editor->setActionVisible(false);
  if (showModal(*editor) != mrOk) return;
  TErgoEvent* event = study->eventList->addEvent();
  event->position = secondsFromDays(editor->startTime);
  event->duration = secondsFromDays(editor->endTime - editor->startTime);
  event->setDescription(editor->description);
  event->showReport = editor->showInReport;
  study->eventList->save();
  if (OnEventAdded) OnEventAdded(this);
}
