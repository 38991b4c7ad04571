#include "TFormSession.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>
#include <ctime>

#include "ClockTime.h"
#include "PictureBox.h"
#include "QtText.h"
#include "SessionBand.h"
#include "SessionChoices.h"
#include "SessionConclusion.h"
#include "SessionTemplates.h"
#include "SessionTimes.h"
#include "SessionTrendPage.h"
#include "StageLabel.h"
#include "TErgoDatabase.h"
#include "TErgoManager.h"
#include "TErgoStudy.h"
#include "TFormEventEditor.h"
#include "TFrameConclusionView.h"
#include "TFrameSessionEntry.h"
#include "TLinearEcgDisplay.h"
#include "TSessionConfig.h"
#include "TSessionEventMarker.h"
#include "TSessionStripReport.h"
#include "TSignalMonitorDisplay.h"
#include "TTrend.h"
#include "TextFormat.h"
#include "Translation.h"

using i18n::_;

namespace {

constexpr const char* phaseNames[] = {i18n::N_("Reposo"), i18n::N_("Esfuerzo"), i18n::N_("Recuperación")};
constexpr int rampMode = 1;
constexpr int exercisePhase = 1;
constexpr double daySeconds = 86400.0;
constexpr const char* caliperNames[] = {"Iso", "J", "ST"};

QToolButton* toolButton(QWidget* parent, const char* name, bool checkable, bool checked = false) {
  auto* button = new QToolButton(parent);
  button->setObjectName(name);
  button->setCheckable(checkable);
  button->setChecked(checked);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QToolButton* arrowButton(QWidget* parent, Qt::ArrowType arrow) {
  auto* button = new QToolButton(parent);
  button->setArrowType(arrow);
  button->setFocusPolicy(Qt::NoFocus);
  return button;
}

QLabel* label(QWidget* parent, const char* name) {
  auto* result = new QLabel(parent);
  result->setObjectName(name);
  return result;
}

QString unitValue(double value, const std::string& units) {
  char text[64];
  std::snprintf(text, sizeof text, "%.1f ", value);
  return QString::fromLatin1(text) + qs(units);
}

}  // namespace

TFormSession::TFormSession(QWidget* owner, TSource* source, TErgoStudy* study,
                           const TErgoProtocol* protocolArg, TErgoController* controller)
    : QDialog(owner), source(source), study(study), controller(controller), protocol(*protocolArg) {
  beep = [] { QApplication::beep(); };
  clock = localTimeStamp;
  buildForm();
  retranslateUi();
  speedUnits = ergoDatabase->getConfigString("workingUnits/treadmillSpeed");
  inclineUnits = ergoDatabase->getConfigString("workingUnits/treadmillIncline");
  workloadUnits = ergoDatabase->getConfigString("workingUnits/ergometerWorkload");
  showCM5 = ergoDatabase->getConfigBool("show/CM5");

  engine = std::make_unique<TErgoManager>(source, study, protocolArg, controller);
  engine->observers.push_back(&listener);
  topBand->entry().setEngine(engine.get());
  try {
    stripReport = std::make_unique<TSessionStripReport>(engine.get(), study);
    engine->setQRSProcessing(false);
    setUpDisplays();
    topBand->showProtocol(protocol.getName(), protocol.getType(), protocol.getMode() != rampMode);
    topBand->setMarks(maxHeartRateMark, subMaxHeartRateMark);
    tabSheetTrends->setStudy(study);
    setInitialCommandState();
    setCaliperControlsVisible();
    loadChoices();
    sbStripClick();
    sbTablesClick();
    conclusion = placeConclusionView(tabConclusion, study);
    baselineOffset = 0;
    buildTemplateMenu(*ppTemplates, [this](int index) { templateChosen(index); });
    PageControl1->setCurrentWidget(tabAverages);
  } catch (...) {
    engine->observers.clear();
    engine->stop();
    ecgDisplay1->setSignal(nullptr);
    ecgDisplay2->setSignal(nullptr);
    throw;
  }
}

TFormSession::~TFormSession() {
  if (!engine) return;
  storeChoices();
  engine->stop();
  ecgDisplay1->setSignal(nullptr);
  ecgDisplay2->setSignal(nullptr);
  stripReport.reset();
  engine->observers.clear();
  engine.reset();
}

void TFormSession::buildForm() {
  setObjectName("FormSession");
  resize(1173, 598);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  topBand = new SessionBand(this);
  topBand->setObjectName("topBand");
  topBand->OnStart = [this] { btStartClick(); };
  topBand->OnNextStage = [this] { btNextStageClick(); };
  topBand->OnRecovery = [this] { btRecoveryClick(); };
  topBand->OnEnd = [this] { btEndClick(); };
  layout->addWidget(topBand);

  splitter = new QSplitter(Qt::Vertical, this);
  splitter->setObjectName("splitter");
  panelMonitor = new QWidget(splitter);
  panelMonitor->setObjectName("panelMonitor");
  panelMonitor->installEventFilter(this);
  toolBar = buildToolBar();
  toolBar->setParent(panelMonitor);
  ecgDisplay1 = new TSignalMonitorDisplay(panelMonitor);
  ecgDisplay1->setObjectName("ecgDisplay1");
  ecgDisplay2 = new TSignalMonitorDisplay(panelMonitor);
  ecgDisplay2->setObjectName("ecgDisplay2");
  panelMonitor->setMinimumHeight(160);

  stripBand = new QWidget(splitter);
  stripBand->setObjectName("stripBand");
  auto* stripLayout = new QGridLayout(stripBand);
  stripLayout->setContentsMargins(0, 0, 0, 0);
  ecgDisplay0 = new TLinearEcgDisplay(stripBand);
  ecgDisplay0->setObjectName("ecgDisplay0");
  comboEcgDisplayChannel = new QComboBox(stripBand);
  comboEcgDisplayChannel->setObjectName("comboEcgDisplayChannel");
  stripLayout->addWidget(ecgDisplay0, 0, 0);
  stripLayout->addWidget(comboEcgDisplayChannel, 0, 0, Qt::AlignLeft | Qt::AlignTop);
  stripBand->setMinimumHeight(100);

  PageControl1 = new QTabWidget(splitter);
  PageControl1->setObjectName("PageControl1");
  PageControl1->setTabPosition(QTabWidget::South);
  tabAverages = buildAveragesTab();
  tabCursors = buildCursorsTab();
  tabConclusion = new QWidget;
  tabConclusion->setObjectName("tabConclusion");
  tabSheetTrends = new SessionTrendPage;
  tabSheetTrends->setObjectName("tabSheetTrends");
  tabSheetTrends->OnMark = [this](double selectedTime) { markTrend(selectedTime); };
  tabSheetTrendTable = new QWidget;
  tabSheetTrendTable->setObjectName("tabSheetTrendTable");
  PageControl1->addTab(tabSheetTrends, QString());
  PageControl1->addTab(tabSheetTrendTable, QString());
  PageControl1->setTabVisible(0, false);
  PageControl1->setTabVisible(1, false);
  PageControl1->addTab(tabAverages, QString());
  PageControl1->addTab(tabCursors, QString());
  PageControl1->addTab(tabConclusion, QString());
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
    if (PageControl1->currentWidget() == tabAverages) drawAverageGrid();
    if (PageControl1->currentWidget() == tabSheetTrends) tabSheetTrends->refresh();
  });
  splitter->setStretchFactor(0, 3);
  splitter->setStretchFactor(1, 2);
  splitter->setStretchFactor(2, 2);
  layout->addWidget(splitter, 1);

  for (QWidget* watched : {static_cast<QWidget*>(ecgDisplay0), static_cast<QWidget*>(cbScale),
                           static_cast<QWidget*>(cbTimeScale)})
    watched->installEventFilter(this);
  for (TSignalMonitorDisplay* monitor : {ecgDisplay1, ecgDisplay2}) {
    monitor->OnKeyPress = [this](TSignalMonitorDisplay*, QChar key) { formKeyPress(key); };
    monitor->OnDblClick = [this](TSignalMonitorDisplay* sender) { markMonitor(sender); };
  }
  ecgDisplay0->OnDblClick = [this](TLinearEcgDisplay*) { markStrip(); };
}

QWidget* TFormSession::buildToolBar() {
  auto* bar = new QWidget(this);
  bar->setObjectName("ToolBar1");
  auto* layout = new QHBoxLayout(bar);
  layout->setContentsMargins(2, 2, 2, 2);
  tb3C = toolButton(bar, "tb3C", false);
  tb3C->setPopupMode(QToolButton::MenuButtonPopup);
  ppTemplates = new QMenu(tb3C);
  ppTemplates->setObjectName("ppTemplates");
  tb3C->setMenu(ppTemplates);
  connect(tb3C, &QToolButton::clicked, this, [this] { tb3CClick(); });
  checkFilter = toolButton(bar, "checkFilter", true);
  checkAutoStep = toolButton(bar, "checkAutoStep", true, true);
  btZoomIn = toolButton(bar, "btZoomIn", false);
  btZoomOut = toolButton(bar, "btZoomOut", false);
  cbScale = new QComboBox(bar);
  cbScale->setObjectName("cbScale");
  cbScale->setEditable(true);
  cbScale->addItems({"5", "10", "15", "20"});
  cbScale->setCurrentIndex(1);
  lbHeight = label(bar, "lbHeight");
  cbTimeScale = new QComboBox(bar);
  cbTimeScale->setObjectName("cbTimeScale");
  cbTimeScale->setEditable(true);
  cbTimeScale->addItems({"12.5", "25", "50"});
  cbTimeScale->setCurrentIndex(1);
  lbWidth = label(bar, "lbWidth");
  sbStrip = toolButton(bar, "sbStrip", true, true);
  sbTables = toolButton(bar, "sbTables", true, true);
  tbPrint = toolButton(bar, "tbPrint", false);
  sbSndEnd = toolButton(bar, "sbSndEnd", true);
  sbSpeed = toolButton(bar, "sbSpeed", true);
  Label12 = label(bar, "Label12");
  for (QWidget* widget : std::initializer_list<QWidget*>{tb3C, checkFilter, checkAutoStep, btZoomIn,
                                                         btZoomOut, lbHeight, cbScale, lbWidth, cbTimeScale,
                                                         sbStrip, sbTables, tbPrint, sbSndEnd, sbSpeed})
    layout->addWidget(widget);
  layout->addStretch(1);
  layout->addWidget(Label12);

  connect(checkFilter, &QToolButton::clicked, this, [this] { checkFilterClick(); });
  connect(btZoomIn, &QToolButton::clicked, this, [this] { btZoomInClick(); });
  connect(btZoomOut, &QToolButton::clicked, this, [this] { btZoomOutClick(); });
  connect(cbScale, &QComboBox::currentTextChanged, this, [this] { cbScaleChange(); });
  connect(cbTimeScale, &QComboBox::currentTextChanged, this, [this] { cbTimeScaleChange(); });
  connect(sbStrip, &QToolButton::clicked, this, [this] { sbStripClick(); });
  connect(sbTables, &QToolButton::clicked, this, [this] { sbTablesClick(); });
  connect(sbSpeed, &QToolButton::clicked, this, [this] { sbSpeedClick(); });
  connect(tbPrint, &QToolButton::clicked, this, [this] { tbPrintClick(); });
  return bar;
}

QWidget* TFormSession::buildAveragesTab() {
  auto* tab = new QWidget;
  tab->setObjectName("tabAverages");
  auto* layout = new QHBoxLayout(tab);
  layout->setContentsMargins(2, 2, 2, 2);
  pnCursors = new QWidget(tab);
  pnCursors->setObjectName("pnCursors");
  auto* grid = new QGridLayout(pnCursors);
  grid->setContentsMargins(0, 0, 0, 0);
  for (int caliper = 0; caliper < 3; ++caliper) {
    grid->addWidget(label(pnCursors, caliper == 0 ? "lbIso2" : caliper == 1 ? "lbJ2" : "lbST2"), caliper, 0);
    caliperButtons[2 * caliper] = arrowButton(pnCursors, Qt::LeftArrow);
    caliperButtons[2 * caliper + 1] = arrowButton(pnCursors, Qt::RightArrow);
    caliperButtons[2 * caliper]->setObjectName(QString("bt%1Prev2").arg(caliperNames[caliper]));
    caliperButtons[2 * caliper + 1]->setObjectName(QString("bt%1Next2").arg(caliperNames[caliper]));
    grid->addWidget(caliperButtons[2 * caliper], caliper, 1);
    grid->addWidget(caliperButtons[2 * caliper + 1], caliper, 2);
    connect(caliperButtons[2 * caliper], &QToolButton::clicked, this,
            [this, caliper] { caliperClick(caliper, -1); });
    connect(caliperButtons[2 * caliper + 1], &QToolButton::clicked, this,
            [this, caliper] { caliperClick(caliper, 1); });
  }
  lbJMas = label(pnCursors, "lbJMas");
  lbJMas->setText("J+80");
  grid->addWidget(lbJMas, 3, 0, 1, 3);
  grid->addWidget(label(pnCursors, "lbBaseline2"), 4, 0);
  auto* up = arrowButton(pnCursors, Qt::UpArrow);
  auto* down = arrowButton(pnCursors, Qt::DownArrow);
  grid->addWidget(up, 4, 1);
  grid->addWidget(down, 4, 2);
  connect(up, &QToolButton::clicked, this, [this] { baselineClick(1); });
  connect(down, &QToolButton::clicked, this, [this] { baselineClick(-1); });
  auto* reset = new QPushButton(pnCursors);
  reset->setObjectName("btAverageReset2");
  reset->setAutoDefault(false);
  connect(reset, &QPushButton::clicked, this, [this] { btAverageResetClick(); });
  grid->addWidget(reset, 5, 0, 1, 3);
  grid->setRowStretch(6, 1);
  layout->addWidget(pnCursors);
  pbAverageBeatGrid = new PictureBox(tab);
  pbAverageBeatGrid->setObjectName("pbAverageBeatGrid");
  pbAverageBeatGrid->OnResize = [this](PictureBox*) {
    lastGridTime = -1e9;
    drawAverageGrid();
  };
  layout->addWidget(pbAverageBeatGrid, 1);
  return tab;
}

QWidget* TFormSession::buildCursorsTab() {
  auto* tab = new QWidget;
  tab->setObjectName("tabCursors");
  auto* layout = new QVBoxLayout(tab);
  layout->setContentsMargins(2, 2, 2, 2);
  auto* row = new QHBoxLayout;
  const char* names[] = {"lbIso", "lbJ", "lbST"};
  for (int caliper = 0; caliper < 3; ++caliper) {
    row->addWidget(label(tab, names[caliper]));
    caliperButtons2[2 * caliper] = arrowButton(tab, Qt::LeftArrow);
    caliperButtons2[2 * caliper + 1] = arrowButton(tab, Qt::RightArrow);
    caliperButtons2[2 * caliper]->setObjectName(QString("bt%1Prev").arg(caliperNames[caliper]));
    caliperButtons2[2 * caliper + 1]->setObjectName(QString("bt%1Next").arg(caliperNames[caliper]));
    row->addWidget(caliperButtons2[2 * caliper]);
    row->addWidget(caliperButtons2[2 * caliper + 1]);
    connect(caliperButtons2[2 * caliper], &QToolButton::clicked, this,
            [this, caliper] { caliperClick(caliper, -1); });
    connect(caliperButtons2[2 * caliper + 1], &QToolButton::clicked, this,
            [this, caliper] { caliperClick(caliper, 1); });
  }
  row->addWidget(label(tab, "lbBaseline"));
  auto* up = arrowButton(tab, Qt::UpArrow);
  auto* down = arrowButton(tab, Qt::DownArrow);
  row->addWidget(up);
  row->addWidget(down);
  connect(up, &QToolButton::clicked, this, [this] { baselineClick(1); });
  connect(down, &QToolButton::clicked, this, [this] { baselineClick(-1); });
  auto* reset = new QPushButton(tab);
  reset->setObjectName("btAverageReset");
  reset->setAutoDefault(false);
  connect(reset, &QPushButton::clicked, this, [this] { btAverageResetClick(); });
  row->addWidget(reset);
  comboAverageChannel = new QComboBox(tab);
  comboAverageChannel->setObjectName("comboAverageChannel");
  row->addWidget(comboAverageChannel);
  row->addStretch(1);
  layout->addLayout(row);
  pbAverageBeat = new PictureBox(tab);
  pbAverageBeat->setObjectName("pbAverageBeat");
  QFont bold = pbAverageBeat->font();
  bold.setBold(true);
  pbAverageBeat->setFont(bold);
  pbAverageBeat->OnResize = [this](PictureBox*) { drawSelectedAverage(); };
  layout->addWidget(pbAverageBeat, 1);
  return tab;
}

void TFormSession::retranslateUi() {
  topBand->retranslateUi();

  tb3C->setText("3C");
  tb3C->setToolTip(qs(_("Configuración de pantalla")));
  checkFilter->setText("F");
  checkFilter->setToolTip(qs(_("Ver ECG filtrado")));
  checkAutoStep->setText(">|");
  checkAutoStep->setToolTip(qs(_("Avanzar latido automáticamente")));
  btZoomIn->setText("+");
  btZoomIn->setToolTip(qs(_("Más zoom")));
  btZoomOut->setText("-");
  btZoomOut->setToolTip(qs(_("Menos zoom")));
  cbScale->setToolTip(qs(_("Escala (mm/mV)")));
  cbTimeScale->setToolTip(qs(_("Escala (mm/seg)")));
  lbHeight->setText("mm\nmV");
  lbWidth->setText("mm\n" + qs(_("seg")));
  sbStrip->setText("ECG");
  sbStrip->setToolTip(qs(_("Ver panel de revisión del trazado")));
  sbTables->setText("Tab");
  sbTables->setToolTip(qs(_("Ver panel de tablas y gráficos")));
  tbPrint->setText(qs(_("Imprimir")));
  tbPrint->setToolTip(qs(_("Imprimir trazado actual")));
  sbSndEnd->setText("♪");
  sbSndEnd->setToolTip(qs(_("Beep de latido")));
  sbSpeed->setText("||");
  sbSpeed->setToolTip(qs(_("Cinta en modo pausa")));
  Label12->setText(
      qs(_("Para marcar un evento haga doble click sobre cualquier gráfico de ECG o tendencias.")));

  PageControl1->setTabText(PageControl1->indexOf(tabSheetTrends), qs(_("Gráfico de Tendencias")));
  PageControl1->setTabText(PageControl1->indexOf(tabSheetTrendTable), qs(_("Tabla de Tendencias")));
  tabSheetTrends->retranslateUi();
  PageControl1->setTabText(PageControl1->indexOf(tabAverages), qs(_("Latidos promediados")));
  PageControl1->setTabText(PageControl1->indexOf(tabCursors), qs(_("Cursores")));
  PageControl1->setTabText(PageControl1->indexOf(tabConclusion), qs(_("Conclusiones")));
  for (const char* name : {"lbIso", "lbIso2"}) findChild<QLabel*>(name)->setText("ISO");
  for (const char* name : {"lbJ", "lbJ2"}) findChild<QLabel*>(name)->setText("J");
  for (const char* name : {"lbST", "lbST2"}) findChild<QLabel*>(name)->setText("ST");
  findChild<QLabel*>("lbBaseline2")->setText(qs(_("Linea de base")));
  findChild<QLabel*>("lbBaseline")->setText(qs(_("Linea Base")));
  for (const char* name : {"btAverageReset", "btAverageReset2"})
    findChild<QPushButton*>(name)->setText("RESET");
}

void TFormSession::setUpDisplays() {
  attachMonitors();
  for (TSignalMonitorDisplay* monitor : {ecgDisplay1, ecgDisplay2}) monitor->setViewTime(5.0);
  ecgDisplay0->setSignal(study->signal);
  ecgDisplay0->setBeatList(study->beatList);
  for (int lead = 0; lead < leadCount; ++lead) ecgDisplay0->setVisibleChannel(lead, lead == 1);
  ecgDisplay0->setSelectMode(true);
  applyColorGroup();
  fillLeadLists();
  connect(comboEcgDisplayChannel, &QComboBox::currentIndexChanged, this,
          [this] { comboEcgDisplayChannelChange(); });
  connect(comboAverageChannel, &QComboBox::currentIndexChanged, this,
          [this] { comboAverageChannelChange(); });
}

// Base, point and class colours of the chosen colour group, in list order; entries
// without a name or with a value that is not a whole number are skipped.
void TFormSession::applyColorGroup() {
  const EcgColorData* group = ergoDatabase->findColorGroup(ergoDatabase->getConfigString("colorGroup/name"));
  if (!group) return;
  for (const auto* lines : {&group->colorBase, &group->colorPoint, &group->colorClass}) {
    for (const std::string& line : *lines) {
      const auto equals = line.find('=');
      if (equals == std::string::npos || equals == 0) continue;
      const auto code = text::parseInt(std::string_view(line).substr(equals + 1));
      if (!code) continue;
      const std::string name = line.substr(0, equals);
      ecgDisplay0->setColorCode(name, static_cast<long>(*code));
      ecgDisplay1->setColorCode(name, static_cast<long>(*code));
      ecgDisplay2->setColorCode(name, static_cast<long>(*code));
    }
  }
}

void TFormSession::fillLeadLists() {
  const int count = showCM5 ? leadCount : leadCount - 1;
  for (QComboBox* list : {comboEcgDisplayChannel, comboAverageChannel}) {
    list->clear();
    for (int lead = 0; lead < count; ++lead) list->addItem(leadNames[lead]);
  }
  tabSheetTrends->setLeadNames(leadNames, count);
  comboEcgDisplayChannel->setCurrentIndex(2);
  comboAverageChannel->setCurrentIndex(0);
}

void TFormSession::setInitialCommandState() {
  topBand->setCommandsEnabled(true, false, false, false);
  for (QWidget* control : std::initializer_list<QWidget*>{tbPrint, sbSndEnd, sbSpeed})
    control->setEnabled(false);
  topBand->showComment(qs(_("Presione <Iniciar> para dar comienzo al protocolo.")), false);
  topBand->entry().setEntryEnabled(false);
}

void TFormSession::setCaliperControlsVisible() {
  const bool manual = !engine->automaticST;
  pnCursors->setVisible(manual);
  for (QToolButton* button : caliperButtons2) button->setEnabled(manual);
}

void TFormSession::attachMonitors() {
  TSignal* shown = checkFilter->isChecked() ? engine->streamFilter->output : engine->signal.get();
  ecgDisplay1->setSignal(shown);
  ecgDisplay2->setSignal(shown);
}

void TFormSession::btStartClick() {
  ecgDisplay1->setSignal(nullptr);
  ecgDisplay2->setSignal(nullptr);
  engine->stop();
  engine->observers.clear();
  stripReport.reset();
  engine.reset();
  engine = std::make_unique<TErgoManager>(source, study, &protocol, controller);
  engine->observers.push_back(&listener);
  topBand->entry().setEngine(engine.get());
  stripReport = std::make_unique<TSessionStripReport>(engine.get(), study);
  engine->setQRSProcessing(true);
  attachMonitors();
  topBand->showComment(qs(_("Iniciando monitoreo de frecuencia cardíaca. Por favor espere.")), false);
  topBand->setCommandsEnabled(false, false, false, false);
}

void TFormSession::btNextStageClick() {
  if (engine) engine->nextStage();
}

void TFormSession::btRecoveryClick() {
  if (engine) engine->goToRecovery();
}

void TFormSession::btEndClick() {
  close();
}

void TFormSession::sbSpeedClick() {
  if (engine) engine->setBeltPaused(sbSpeed->isChecked());
  topBand->setSpeedShown(!sbSpeed->isChecked());
}

void TFormSession::formKeyPress(QChar key) {
  if (key == QChar(0x1b)) {
    close();
    return;
  }
  if (!engine) return;
  if (key == ' ') markStrip();
  const QChar upper = key.toUpper();
  if (upper == 'N') engine->nextStage();
  if (upper == 'R') engine->goToRecovery();
}

void TFormSession::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  if (!event->text().isEmpty()) {
    formKeyPress(event->text().at(0));
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TFormSession::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panelMonitor && event->type() == QEvent::Resize) panelMonitorResize();
  if (event->type() == QEvent::KeyPress && watched != panelMonitor) {
    auto* key = static_cast<QKeyEvent*>(event);
    const QChar character = key->key() == Qt::Key_Escape ? QChar(0x1b)
                            : key->text().isEmpty()      ? QChar()
                                                         : key->text().at(0).toUpper();
    if (character == QChar(0x1b) || character == 'N' || character == 'R' || character == ' ') {
      formKeyPress(character);
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TFormSession::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  topBand->focusStart();
}

void TFormSession::closeEvent(QCloseEvent* event) {
  if (engine && engine->protocolRunning) {
    if (QMessageBox::question(this, qs(_("Atención")), qs(_("Desea finalizar el protocolo?")),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
      event->ignore();
      return;
    }
    engine->finishProtocol();
    if (conclusion && !conclusion->findChild<QTextEdit*>("richEditText")->toPlainText().isEmpty())
      conclusion->save();
  }
  QDialog::closeEvent(event);
}

void TFormSession::loadChoices() {
  std::array<bool, SessionChoices::leadCount> monitor1{}, monitor2{};
  for (int lead = 0; lead < leadCount; ++lead) {
    monitor1[lead] = ecgDisplay1->getVisibleChannel(lead);
    monitor2[lead] = ecgDisplay2->getVisibleChannel(lead);
  }
  SessionChoices defaults = SessionChoices::defaults(monitor1, monitor2, showCM5);
  defaults.autoStep = checkAutoStep->isChecked();
  defaults.beepEndStage = sbSndEnd->isChecked();
  defaults.showStrip = sbStrip->isChecked();
  defaults.showTables = sbTables->isChecked();
  const SessionChoices choices = SessionChoices::read(defaults, protocol.getType());
  ecgDisplay2->setHidden(!choices.useMonitor2);
  panelMonitorResize();
  checkFilter->setChecked(choices.filter);
  checkFilterClick();
  checkAutoStep->setChecked(choices.autoStep);
  sbSndEnd->setChecked(choices.beepEndStage);
  sbStrip->setChecked(choices.showStrip);
  sbTables->setChecked(choices.showTables);
  comboEcgDisplayChannel->setCurrentIndex(choices.ecgDisplayChannel);
  comboEcgDisplayChannelChange();
  for (int lead = 0; lead < leadCount; ++lead) {
    ecgDisplay1->setVisibleChannel(lead, choices.showLead1[lead]);
    ecgDisplay2->setVisibleChannel(lead, choices.showLead2[lead]);
    engine->setLeadCleared(lead, choices.clearLead[lead]);
  }
}

void TFormSession::storeChoices() {
  SessionChoices choices;
  choices.useMonitor2 = !ecgDisplay2->isHidden();
  choices.filter = checkFilter->isChecked();
  choices.autoStep = checkAutoStep->isChecked();
  choices.beepBeat = false;
  choices.beepEndStage = sbSndEnd->isChecked();
  choices.showStrip = sbStrip->isChecked();
  choices.showTables = sbTables->isChecked();
  choices.ecgDisplayChannel = comboEcgDisplayChannel->currentIndex();
  const std::vector<std::uint8_t> cleared = engine->getClearedLeads();
  for (int lead = 0; lead < leadCount; ++lead) {
    choices.showLead1[lead] = ecgDisplay1->getVisibleChannel(lead);
    choices.showLead2[lead] = ecgDisplay2->getVisibleChannel(lead);
    choices.clearLead[lead] = lead < static_cast<int>(cleared.size()) ? cleared[lead] : 0;
  }
  choices.write(protocol.getType());
}

void TFormSession::tb3CClick() {
  TSessionConfig::execute(this, ecgDisplay2, ecgDisplay1, engine.get());
  panelMonitorResize();
}

void TFormSession::templateChosen(int index) {
  applyAcqTemplate(index, *ppTemplates, *engine, *ecgDisplay1, *ecgDisplay2);
  panelMonitorResize();
}

void TFormSession::markStrip() {
  if (!engine || !FormEventEditor) return;
  stripReport->printer = printer;
  TSessionEventMarker(engine.get(), study, stripReport.get())
      .mark("", TSessionEventMarker::stripSpan(ecgDisplay0->getStartTime(), ecgDisplay0->getViewDuration()),
            true, TSessionEventMarker::save);
}

void TFormSession::markMonitor(TSignalMonitorDisplay* monitor) {
  if (!engine || !FormEventEditor) return;
  stripReport->printer = printer;
  TSessionEventMarker(engine.get(), study, stripReport.get())
      .mark("", TSessionEventMarker::monitorSpan(study->signal->getDuration(), monitor->getViewDuration()),
            true, TSessionEventMarker::save);
}

void TFormSession::markTrend(double selectedTime) {
  if (!engine || !FormEventEditor) return;
  stripReport->printer = printer;
  TSessionEventMarker(engine.get(), study, stripReport.get())
      .mark("", TSessionEventMarker::trendSpan(selectedTime * daySeconds), true, TSessionEventMarker::save);
}

void TFormSession::tbPrintClick() {
  if (!engine || !FormEventEditor) return;
  stripReport->printer = printer;
  TSessionEventMarker(engine.get(), study, stripReport.get())
      .mark("", TSessionEventMarker::stripSpan(ecgDisplay0->getStartTime(), ecgDisplay0->getViewDuration()),
            false, TSessionEventMarker::print);
}

void TFormSession::checkFilterClick() {
  attachMonitors();
}

void TFormSession::setMonitorSpan(double factor) {
  for (TSignalMonitorDisplay* monitor : {ecgDisplay1, ecgDisplay2})
    monitor->setViewTime(monitor->getViewDuration() * factor / monitor->getWidthUnit());
}

void TFormSession::btZoomInClick() {
  if (ecgDisplay1->getViewDuration() > 2.0) setMonitorSpan(0.75);
}

void TFormSession::btZoomOutClick() {
  if (ecgDisplay1->getViewDuration() < 30.0) setMonitorSpan(1.5);
}

void TFormSession::cbScaleChange() {
  const auto value = text::parseDouble(cbScale->currentText().toStdString());
  if (!value || !(*value > 0)) return;
  ecgDisplay0->setHeightUnit(10.0 / *value);
  ecgDisplay1->setHeightUnit(10.0 / *value);
  ecgDisplay2->setHeightUnit(10.0 / *value);
}

void TFormSession::cbTimeScaleChange() {
  const auto value = text::parseDouble(cbTimeScale->currentText().toStdString());
  if (!value || !(*value > 0)) return;
  ecgDisplay0->setWidthUnit(25.0 / *value);
  ecgDisplay1->setWidthUnit(25.0 / *value);
  ecgDisplay2->setWidthUnit(25.0 / *value);
}

void TFormSession::sbStripClick() {
  stripBand->setVisible(sbStrip->isChecked());
}

void TFormSession::sbTablesClick() {
  PageControl1->setVisible(sbTables->isChecked());
}

void TFormSession::comboEcgDisplayChannelChange() {
  for (int lead = 0; lead < leadCount; ++lead) ecgDisplay0->setVisibleChannel(lead, false);
  const int index = comboEcgDisplayChannel->currentIndex();
  if (index >= 0 && index < leadCount) ecgDisplay0->setVisibleChannel(index, true);
}

void TFormSession::panelMonitorResize() {
  const int width = panelMonitor->width();
  toolBar->setGeometry(0, 0, width, 38);
  const int height = panelMonitor->height() - 42;
  if (!ecgDisplay2->isHidden()) {
    const int half = (width - 8) / 2;
    ecgDisplay1->setGeometry(2, 40, half, height);
    ecgDisplay2->setGeometry(half + 6, 40, half, height);
  } else {
    ecgDisplay1->setGeometry(2, 40, width - 4, height);
  }
}

void TFormSession::TErgoEventListener::onDataUpdated() {
  form->dataUpdated();
}

void TFormSession::TErgoEventListener::onBeat(TBeat* beat) {
  form->beat(beat);
}

void TFormSession::TErgoEventListener::onProtocolStarted() {
  if (form->isVisible()) form->protocolStarted();
}

void TFormSession::TErgoEventListener::onStageChanged() {
  if (form->isVisible()) form->stageChanged();
}

void TFormSession::TErgoEventListener::onProtocolEnded() {
  if (form->isVisible()) form->close();
}

void TFormSession::TErgoEventListener::onMessage(const char* text) {
  form->message(text);
}

void TFormSession::dataUpdated() {
  ecgDisplay1->updateGraphic();
  ecgDisplay2->updateGraphic();
  if (!engine->protocolRunning) return;
  const double duration = study->signal->getDuration();
  const QString elapsed = qs(formatMinutes(static_cast<int>(duration)));
  const int start = protocol.getMode() == rampMode ? engine->phaseStartTime : engine->stageStartTime;
  const int inStage = static_cast<int>(duration - start);
  const TErgoProtocolStage* stage = engine->protocol.getStage(engine->currentStage);
  topBand->showTimes(elapsed, qs(formatMinutes(inStage)),
                     stage ? stageProgress(inStage, stage->getDuration()) : -1);
}

void TFormSession::beat(TBeat* beat) {
  const int rate = static_cast<int>(beat->getGlobalValue(TBeat::heartRate));
  if (rate > 0) {
    topBand->showRate(rate);
    if (sbSndEnd->isChecked() && beep) beep();
  }
  if (engine->protocolRunning) {
    if (checkAutoStep->isChecked()) {
      ecgDisplay0->setSelectedBeatId(beat->id);
      ecgDisplay0->setStartTime(std::max(0.0, beat->time + beat->duration - ecgDisplay0->getViewDuration()));
    } else {
      ecgDisplay0->updateGraphic();
    }
    if (PageControl1->currentWidget() == tabSheetTrends) tabSheetTrends->refresh();
  } else if (!engine->protocolFinished && rate > 0) {
    engine->startProtocol(clock().c_str());
  }
  drawSelectedAverage();
  if (PageControl1->currentWidget() == tabAverages) drawAverageGrid();
}

void TFormSession::protocolStarted() {
  showStage();
  for (QWidget* control : std::initializer_list<QWidget*>{tbPrint, sbSndEnd, sbSpeed})
    control->setEnabled(true);
  topBand->setCommandsEnabled(false, protocol.getStageCount() > 1, false, true);
  topBand->entry().setEntryEnabled(true);
}

void TFormSession::stageChanged() {
  if (stripReport) {
    stripReport->printer = printer;
    stripReport->printClosedStage(protocol.getAutoPrint());
  }
  showStage();
  tabSheetTrends->updateMets();
  const TErgoProtocolStage* stage = engine->protocol.getStage(engine->currentStage);
  topBand->setCommandsEnabled(false, engine->currentStage < engine->protocol.getStageCount() - 1,
                              stage && stage->getPhase() == exercisePhase, true);
}

void TFormSession::showStage() {
  stageNumber = study->protocol->getStageCount() + 1;
  const TErgoProtocolStage* stage = engine->protocol.getStage(engine->currentStage);
  if (!stage || engine->currentStage >= engine->protocol.getStageCount()) return;
  const int phase = stage->getPhase();
  std::string name;
  int count = 0;
  if (phase >= 0 && phase < 3) {
    count = ++phaseCounters[phase];
    name = _(phaseNames[phase]);
  }
  if (protocol.getType() == 0) {
    topBand->showBelt(unitValue(stage->getParameter("speed", speedUnits), speedUnits),
                      unitValue(stage->getParameter("incline", inclineUnits), inclineUnits));
  } else if (protocol.getType() == 1) {
    topBand->showWorkload(unitValue(stage->getParameter("workload", workloadUnits), workloadUnits));
  }
  topBand->showStage(qs(protocol.getMode() == rampMode ? name : stageLabel(count, name)),
                     qs(formatMinutes(static_cast<int>(stage->getDuration()))));
  topBand->showComment(qs(stage->getComment()), true);
  ecgDisplay1->setFocus();
}

void TFormSession::message(const char* text) {
  QMessageBox::warning(this, qs(_("Atención")), qs(_(text)), QMessageBox::Ok);
}

void TFormSession::comboAverageChannelChange() {
  selectedAverageLead = comboAverageChannel->currentIndex();
  drawSelectedAverage();
}

void TFormSession::caliperClick(int caliper, int step) {
  if (!engine) return;
  int* offsets[] = {&engine->stIsoOffset, &engine->stJOffset, &engine->stPointOffset};
  *offsets[caliper] += step;
  drawSelectedAverage();
  if (PageControl1->currentWidget() == tabAverages) drawAverageGrid();
}

void TFormSession::baselineClick(int step) {
  baselineOffset += step;
  drawSelectedAverage();
  if (PageControl1->currentWidget() == tabAverages) drawAverageGrid();
}

void TFormSession::btAverageResetClick() {
  if (!engine) return;
  engine->averager->reset();
  drawSelectedAverage();
  if (PageControl1->currentWidget() == tabAverages) drawAverageGrid();
}

AveragedBeatPainter::Beat TFormSession::averagedBeat(int lead) const {
  AveragedBeatPainter::Beat beat;
  const TBeatAverager& averager = *engine->averager;
  const Vector average = averager.getAverage(lead);
  const int n = std::min(averager.getLength(), average.getSize());
  beat.current.assign(average.getData(), average.getData() + n);
  beat.fiducial = averager.getFiducialOffset();
  if (stageNumber > 1 && study->averages && lead < study->averages->getChannelCount() &&
      study->averages->getSampleCount() >= n) {
    beat.reference.resize(n);
    study->averages->getSamples(lead, 0, n, beat.reference.data());
  }
  if (!engine->automaticST) beat.calipers = {engine->stIsoOffset, engine->stJOffset, engine->stPointOffset};
  const std::string trendName = "STLEVEL_TREND(" + text::formatInt(lead) + ")";
  if (const auto* trend = dynamic_cast<const TTrend*>(study->resultSet->getResult(trendName));
      trend && trend->getCount() > 0)
    beat.stLevel = trend->getValue(trend->getCount() - 1);
  beat.name =
      lead < study->signal->getChannelCount() ? study->signal->getChannel(lead)->getName() : leadNames[lead];
  return beat;
}

QImage TFormSession::drawAverages(QSize size,
                                  const std::function<void(QPainter&, const AveragedBeatPainter&)>& cells) {
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  image.fill(palette().color(QPalette::Window));
  QPainter painter(&image);
  const int bits = study->averages ? study->averages->getResolution() : engine->signal->getResolution();
  const AveragedBeatPainter beats(study->signal->getMaximum() - study->signal->getMinimum(), bits);
  cells(painter, beats);
  if (!engine->automaticST) lbJMas->setText("J+" + QString::number(engine->getSTMeasureOffsetMs()));
  return image;
}

void TFormSession::drawAverageGrid() {
  if (!engine) return;
  const double recorded = study->signal->getDuration();
  if (recorded - lastGridTime <= 5.0) return;
  lastGridTime = recorded;
  const int columns = showCM5 ? 7 : 6;
  const QSize size = pbAverageBeatGrid->size();
  const int cellWidth = size.width() / columns;
  const int cellHeight = size.height() / 2;
  QImage image = drawAverages(size, [&](QPainter& painter, const AveragedBeatPainter& beats) {
    painter.setFont(pbAverageBeatGrid->font());
    for (int column = 0; column < columns; ++column)
      for (int row = 0; row < 2; ++row) {
        const int lead = 2 * column + row;
        if (lead >= leadCount) continue;
        beats.draw(painter, QRect(column * cellWidth, row * cellHeight, cellWidth, cellHeight),
                   averagedBeat(lead), baselineOffset);
      }
    painter.setPen(QPen(pbAverageBeatGrid->palette().color(QPalette::Window), 2));
    for (int column = 1; column < columns; ++column)
      painter.drawLine(column * cellWidth, 0, column * cellWidth, size.height());
    painter.drawLine(0, cellHeight, size.width(), cellHeight);
  });
  pbAverageBeatGrid->setPicture(image);
}

void TFormSession::drawSelectedAverage() {
  if (!engine || selectedAverageLead < 0 || selectedAverageLead >= leadCount) return;
  QImage image =
      drawAverages(pbAverageBeat->size(), [&](QPainter& painter, const AveragedBeatPainter& beats) {
        painter.setFont(pbAverageBeat->font());
        beats.draw(painter, QRect(QPoint(0, 0), pbAverageBeat->size()), averagedBeat(selectedAverageLead),
                   baselineOffset);
      });
  pbAverageBeat->setPicture(image);
}
