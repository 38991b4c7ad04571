/*
 * Runs the window of a live stress test: it owns the engine, shows its signals and turns buttons,
 * keys and double clicks into engine commands or event marks. The constructor builds a first
 * engine that only feeds the monitors; btStartClick replaces it with one that processes beats, and
 * the first beat with a heart rate starts the protocol. From then on dataUpdated, beat and
 * stageChanged keep the band, strip, averages and trends in step with the engine. The displays,
 * strip report, entry frame and averages point into the engine, so they are detached or given the
 * new one whenever it goes.
 */
#include "TFormSession.h"

#include <cmath>

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "ClockTime.h"
#include "QtText.h"
#include "SessionAverages.h"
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
#include "Translation.h"
#include "WorkstationLocale.h"
#include "ui_TFormSession.h"

using i18n::_;

namespace {

constexpr const char* phaseNames[] = {i18n::N_("Reposo"), i18n::N_("Esfuerzo"), i18n::N_("Recuperación")};
constexpr int rampMode = 1;
constexpr int exercisePhase = 1;
constexpr double daySeconds = 86400.0;

// Whether the control types what is keyed: a text field, not one that takes digits only.
bool takesText(const QWidget* control) {
  // A field with a validator does not count as text, so N and R still work as stage keys while it
  // has the focus.
  if (const auto* edit = qobject_cast<const QLineEdit*>(control))
    return !edit->isReadOnly() && !edit->validator();
  if (const auto* edit = qobject_cast<const QPlainTextEdit*>(control)) return !edit->isReadOnly();
  if (const auto* edit = qobject_cast<const QTextEdit*>(control)) return !edit->isReadOnly();
  // A null control, when nothing has the focus, also ends here.
  return false;
}

QString unitValue(double value, const std::string& units) {
  return workstationDecimal(value, 1) + ' ' + qs(units);
}

}  // namespace

// The protocol is copied, and Start builds its engine from that copy. The source, the study and
// the machine are handed on to that second engine as well, so they must still exist then.
TFormSession::TFormSession(QWidget* owner, TSource* source, TErgoStudy* study,
                           const TErgoProtocol* protocolArg, MachineLink* machine)
    : QDialog(owner),
      source(source),
      study(study),
      machine(machine),
      protocol(*protocolArg),
      ui(std::make_unique<Ui::TFormSession>()) {
  beep = [] { QApplication::beep(); };
  clock = localTimeStamp;
  ui->setupUi(this);
  connectControls();
  retranslateUi();
  speedUnits = ergoDatabase->getConfigUnits("workingUnits/treadmillSpeed");
  inclineUnits = ergoDatabase->getConfigUnits("workingUnits/treadmillIncline");
  workloadUnits = ergoDatabase->getConfigUnits("workingUnits/ergometerWorkload");
  showCM5 = ergoDatabase->getConfigBool("show/CM5");
  averages = std::make_unique<SessionAverages>(*ui, study, showCM5);

  engine = std::make_unique<TErgoManager>(source, study, protocolArg, machine, *ergoDatabase, *ergoDatabase);
  engine->observers.push_back(&listener);
  ui->topBand->entry().setEngine(engine.get());
  averages->setEngine(engine.get());
  try {
    stripReport = std::make_unique<TSessionStripReport>(engine.get(), study);
    // With QRS processing on, beat() would start the protocol at the first heart rate, before the
    // user presses Start.
    engine->setQRSProcessing(false);
    setUpDisplays();
    ui->topBand->showProtocol(i18n::dgettext("default", protocol.getName()), protocol.getType(),
                              protocol.getMode() != rampMode);
    showMachineState();
    ui->topBand->setMarks(maxHeartRateMark, subMaxHeartRateMark);
    ui->tabSheetTrends->setStudy(study);
    setInitialCommandState();
    averages->showCalipers();
    // The choices are loaded once the engine exists, because they attach the monitors to its
    // signals and set its cleared leads. The two calls that follow apply the panel buttons, since
    // setChecked does not emit clicked.
    loadChoices();
    sbStripClick();
    sbTablesClick();
    conclusion = placeConclusionView(ui->tabConclusion, study);
    buildTemplateMenu(*ui->tb3C->menu(), [this](int index) { templateChosen(index); });
    ui->PageControl1->setCurrentWidget(ui->tabAverages);
  } catch (...) {
    // The destructor does not run when a constructor throws, so the engine is stopped and detached
    // here. The displays are child widgets, destroyed after the members, and would otherwise keep
    // pointers to signals that are gone.
    engine->observers.clear();
    engine->stop();
    ui->ecgDisplay1->setSignal(nullptr);
    ui->ecgDisplay2->setSignal(nullptr);
    throw;
  }
}

// The order matters: storeChoices reads the cleared leads from the engine, so it comes first. The
// engine is then stopped and whatever points to it is released or cleared before it is destroyed.
TFormSession::~TFormSession() {
  if (!engine) return;
  storeChoices();
  engine->stop();
  ui->ecgDisplay1->setSignal(nullptr);
  ui->ecgDisplay2->setSignal(nullptr);
  stripReport.reset();
  engine->observers.clear();
  averages->setEngine(nullptr);
  engine.reset();
}

void TFormSession::connectControls() {
  ui->splitter->setStretchFactor(0, 3);
  ui->splitter->setStretchFactor(1, 2);
  ui->splitter->setStretchFactor(2, 2);
  ui->panelMonitor->installEventFilter(this);
  // An application filter sees the events of other windows too, which is why eventFilter checks
  // the window of the widget before taking a key.
  qApp->installEventFilter(this);  // the window's keys, whichever of its controls has the focus
  for (TSignalMonitorDisplay* monitor : {ui->ecgDisplay1, ui->ecgDisplay2}) {
    monitor->OnKeyPress = [this](TSignalMonitorDisplay*, QChar key) { formKeyPress(key); };
    monitor->OnDblClick = [this](TSignalMonitorDisplay* sender) { markMonitor(sender); };
  }
  ui->ecgDisplay0->OnDblClick = [this](TLinearEcgDisplay*) { markStrip(); };
  ui->tabSheetTrends->OnMark = [this](double selectedTime) { markTrend(selectedTime); };
  // The pages are hidden, not removed, so the indexes of the other tabs do not move.
  ui->PageControl1->setTabVisible(0, false);
  ui->PageControl1->setTabVisible(1, false);
  // The trends are not refreshed by beat() while their page is hidden, so they are brought up to
  // date when it is chosen; the average grid is drawn then too.
  connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this] {
    if (ui->PageControl1->currentWidget() == ui->tabAverages) averages->drawAverageGrid();
    if (ui->PageControl1->currentWidget() == ui->tabSheetTrends) ui->tabSheetTrends->refresh();
  });

  SessionBand& band = *ui->topBand;
  band.OnStart = [this] { btStartClick(); };
  band.OnNextStage = [this] { btNextStageClick(); };
  band.OnRecovery = [this] { btRecoveryClick(); };
  band.OnEnd = [this] { btEndClick(); };
  // As at a stage change, monitor 1 takes the keys once an entry is in, so N and R act.
  band.entry().OnPressureAdded = band.entry().OnCommentUpdated = [this] { ui->ecgDisplay1->setFocus(); };
  band.entry().tell = [this](const QString& text) { notify(text); };

  auto* templates = new QMenu(ui->tb3C);
  templates->setObjectName("ppTemplates");
  ui->tb3C->setMenu(templates);
  connect(ui->tb3C, &QToolButton::clicked, this, [this] { tb3CClick(); });
  connect(ui->checkFilter, &QToolButton::clicked, this, [this] { checkFilterClick(); });
  connect(ui->btZoomIn, &QToolButton::clicked, this, [this] { btZoomInClick(); });
  connect(ui->btZoomOut, &QToolButton::clicked, this, [this] { btZoomOutClick(); });
  connect(ui->cbScale, &QComboBox::currentTextChanged, this, [this] { cbScaleChange(); });
  connect(ui->cbTimeScale, &QComboBox::currentTextChanged, this, [this] { cbTimeScaleChange(); });
  connect(ui->sbStrip, &QToolButton::clicked, this, [this] { sbStripClick(); });
  connect(ui->sbTables, &QToolButton::clicked, this, [this] { sbTablesClick(); });
  connect(ui->sbSpeed, &QToolButton::clicked, this, [this] { sbSpeedClick(); });
  connect(ui->tbPrint, &QToolButton::clicked, this, [this] { tbPrintClick(); });
}

// The constructor calls this before the engine and the units are set, so nothing here may depend
// on them.
void TFormSession::retranslateUi() {
  ui->topBand->retranslateUi();

  ui->tb3C->setText("3C");
  ui->tb3C->setToolTip(qs(_("Configuración de pantalla")));
  ui->checkFilter->setText("F");
  ui->checkFilter->setToolTip(qs(_("Ver ECG filtrado")));
  ui->checkAutoStep->setText(">|");
  ui->checkAutoStep->setToolTip(qs(_("Avanzar latido automáticamente")));
  ui->btZoomIn->setText("+");
  ui->btZoomIn->setToolTip(qs(_("Más zoom")));
  ui->btZoomOut->setText("-");
  ui->btZoomOut->setToolTip(qs(_("Menos zoom")));
  ui->cbScale->setToolTip(qs(_("Escala (mm/mV)")));
  ui->cbTimeScale->setToolTip(qs(_("Escala (mm/seg)")));
  ui->lbHeight->setText("mm\nmV");
  ui->lbWidth->setText("mm\n" + qs(_("seg")));
  ui->sbStrip->setText("ECG");
  ui->sbStrip->setToolTip(qs(_("Ver panel de revisión del trazado")));
  ui->sbTables->setText("Tab");
  ui->sbTables->setToolTip(qs(_("Ver panel de tablas y gráficos")));
  ui->tbPrint->setText(qs(_("Imprimir")));
  ui->tbPrint->setToolTip(qs(_("Imprimir trazado actual")));
  ui->sbSndEnd->setText("♪");
  ui->sbSndEnd->setToolTip(qs(_("Beep de latido")));
  ui->sbSpeed->setText("||");
  ui->sbSpeed->setToolTip(qs(_("Cinta en modo pausa")));
  ui->Label12->setText(
      qs(_("Para marcar un evento haga doble click sobre cualquier gráfico de ECG o tendencias.")));

  ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->tabSheetTrends), qs(_("Gráfico de Tendencias")));
  ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->tabSheetTrendTable),
                               qs(_("Tabla de Tendencias")));
  ui->tabSheetTrends->retranslateUi();
  ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->tabAverages), qs(_("Latidos promediados")));
  ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->tabCursors), qs(_("Cursores")));
  ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->tabConclusion), qs(_("Conclusiones")));
  for (QLabel* label : {ui->lbIso, ui->lbIso2}) label->setText("ISO");
  for (QLabel* label : {ui->lbJ, ui->lbJ2}) label->setText("J");
  for (QLabel* label : {ui->lbST, ui->lbST2}) label->setText("ST");
  ui->lbBaseline2->setText(qs(_("Linea de base")));
  ui->lbBaseline->setText(qs(_("Linea Base")));
  for (QPushButton* button : {ui->btAverageReset, ui->btAverageReset2}) button->setText("RESET");
}

void TFormSession::setInitialCommandState() {
  // The flags stand for Start, next stage, recovery and end, in that order; before the test only
  // Start is offered.
  ui->topBand->setCommandsEnabled(true, false, false, false);
  for (QWidget* control : std::initializer_list<QWidget*>{ui->tbPrint, ui->sbSndEnd, ui->sbSpeed})
    control->setEnabled(false);
  ui->topBand->showComment(qs(_("Presione <Iniciar> para dar comienzo al protocolo.")), false);
  ui->topBand->entry().setEntryEnabled(false);
}

// Both signals belong to the engine, so this must run again after the engine is replaced, and the
// monitors must be set to null before it is destroyed.
void TFormSession::attachMonitors() {
  TSignal* shown = ui->checkFilter->isChecked() ? engine->streamFilter->output : engine->signal.get();
  ui->ecgDisplay1->setSignal(shown);
  ui->ecgDisplay2->setSignal(shown);
}

// The old engine is taken down completely before the new one is built, because both use the same
// source, study and machine. The monitors and the strip report let go of it first; the entry frame
// and the averages get the new pointer before control returns to the event loop.
void TFormSession::btStartClick() {
  ui->ecgDisplay1->setSignal(nullptr);
  ui->ecgDisplay2->setSignal(nullptr);
  engine->stop();
  engine->observers.clear();
  stripReport.reset();
  engine.reset();
  engine = std::make_unique<TErgoManager>(source, study, &protocol, machine, *ergoDatabase, *ergoDatabase);
  engine->observers.push_back(&listener);
  ui->topBand->entry().setEngine(engine.get());
  averages->setEngine(engine.get());
  stripReport = std::make_unique<TSessionStripReport>(engine.get(), study);
  // From here beats reach beat(), which starts the protocol once there is a heart rate.
  engine->setQRSProcessing(true);
  attachMonitors();
  ui->topBand->showComment(qs(_("Iniciando monitoreo de frecuencia cardíaca. Por favor espere.")), false);
  // Start is disabled too, so a second click cannot build yet another engine during the wait.
  // protocolStarted enables the commands again.
  ui->topBand->setCommandsEnabled(false, false, false, false);
}

void TFormSession::btNextStageClick() {
  if (engine && stageCommandActs()) engine->nextStage();
}

void TFormSession::btRecoveryClick() {
  if (engine && stageCommandActs()) engine->goToRecovery();
}

// One timer serves both stage commands, from buttons and keys alike. After a next stage at 0 ms, a
// recovery at 600 ms is ignored. An ignored command does not restart the timer, so one at 1100 ms
// acts.
bool TFormSession::stageCommandActs() {
  constexpr qint64 bounce = 1000;  // ms
  if (lastStageCommand.isValid() && lastStageCommand.elapsed() < bounce) return false;
  lastStageCommand.start();
  return true;
}

void TFormSession::btEndClick() {
  // End, Escape and the window's close button all pass through closeEvent, which asks the question
  // and finishes the protocol.
  close();
}

void TFormSession::sbSpeedClick() {
  // The speed is hidden on the band for as long as the pause button stays down.
  if (engine) engine->setBeltPaused(ui->sbSpeed->isChecked());
  ui->topBand->setSpeedShown(!ui->sbSpeed->isChecked());
}

void TFormSession::formKeyPress(QChar key) {
  if (key == QChar(0x1b)) {
    // Escape dismisses an open notice before it asks to end the test.
    if (notice && notice->isVisible())
      notice->close();
    else
      close();
    return;
  }
  if (!engine) return;
  if (key == ' ') markStrip();
  const QChar upper = key.toUpper();
  if (upper == 'N') btNextStageClick();
  if (upper == 'R') btRecoveryClick();
}

// Escape and the stage keys are taken before they reach any control (takeWindowKey).
void TFormSession::keyPressEvent(QKeyEvent* event) {
  // Space gets here only when the focused control has not used it, so a space typed in a text
  // field does not mark the strip.
  if (event->text() == " ") {
    formKeyPress(' ');
    return;
  }
  QDialog::keyPressEvent(event);
}

bool TFormSession::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->panelMonitor && event->type() == QEvent::Resize) panelMonitorResize();
  if (event->type() == QEvent::KeyPress) {
    const auto& key = *static_cast<QKeyEvent*>(event);
    const auto* widget = qobject_cast<QWidget*>(watched);
    // Dialogs and message boxes are windows of their own, so their keys pass untouched. Returning
    // true also stops Qt from offering the key to the parent widgets, where it would act a second
    // time.
    if (widget && widget->window() == this && takeWindowKey(key)) return true;
    // Space marks the strip from the strip and the scale lists, as from the monitors.
    if ((watched == ui->ecgDisplay0 || watched == ui->cbScale || watched == ui->cbTimeScale) &&
        key.text() == " ") {
      formKeyPress(' ');
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// Returns true when the key must go no further. Escape is taken even while typing; N and R only
// outside text fields, so an "n" in a comment is simply typed.
bool TFormSession::takeWindowKey(const QKeyEvent& key) {
  const bool typing = takesText(focusWidget());
  const QChar character = key.text().isEmpty() ? QChar() : key.text().at(0).toUpper();
  const bool stageKey = !typing && (character == 'N' || character == 'R');
  // A held Space is swallowed outside text fields, so it cannot mark one event after another; its
  // first press goes on to the control.
  if (key.key() != Qt::Key_Escape && !stageKey) return !typing && key.isAutoRepeat() && character == ' ';
  // Repeats of a held Escape, N or R are consumed without acting, so holding N does not run
  // through the stages.
  if (!key.isAutoRepeat()) formKeyPress(key.key() == Qt::Key_Escape ? QChar(0x1b) : character);
  return true;
}

void TFormSession::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ui->topBand->focusStart();
}

void TFormSession::closeEvent(QCloseEvent* event) {
  if (engine && engine->protocolRunning) {
    // Anything but Yes leaves the window open and the test running. Without a running protocol the
    // window closes without asking.
    if (QMessageBox::question(this, qs(_("Atención")), qs(_("Desea finalizar el protocolo?")),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
      event->ignore();
      return;
    }
    engine->finishProtocol();
    // The conclusion is saved after the protocol has finished, and an empty text is not written.
    if (conclusion && !conclusion->findChild<QTextEdit*>("richEditText")->toPlainText().isEmpty())
      conclusion->save();
  }
  QDialog::closeEvent(event);
}

// What the controls and monitors show now serves as the defaults, so a choice that was never
// stored leaves them as they are. The defaults must be collected before the first control is
// changed. Choices are kept by protocol type.
void TFormSession::loadChoices() {
  std::array<bool, SessionChoices::leadCount> monitor1{}, monitor2{};
  for (int lead = 0; lead < leadCount; ++lead) {
    monitor1[lead] = ui->ecgDisplay1->getVisibleChannel(lead);
    monitor2[lead] = ui->ecgDisplay2->getVisibleChannel(lead);
  }
  SessionChoices defaults = SessionChoices::defaults(monitor1, monitor2, showCM5);
  defaults.autoStep = ui->checkAutoStep->isChecked();
  defaults.beepEndStage = ui->sbSndEnd->isChecked();
  defaults.showStrip = ui->sbStrip->isChecked();
  defaults.showTables = ui->sbTables->isChecked();
  const SessionChoices choices = SessionChoices::read(defaults, protocol.getType());
  ui->ecgDisplay2->setHidden(!choices.useMonitor2);
  panelMonitorResize();
  ui->checkFilter->setChecked(choices.filter);
  // setChecked does not emit clicked, so the handler is called directly to attach the monitors to
  // the chosen signal.
  checkFilterClick();
  ui->checkAutoStep->setChecked(choices.autoStep);
  ui->sbSndEnd->setChecked(choices.beepEndStage);
  ui->sbStrip->setChecked(choices.showStrip);
  ui->sbTables->setChecked(choices.showTables);
  ui->comboEcgDisplayChannel->setCurrentIndex(choices.ecgDisplayChannel);
  comboEcgDisplayChannelChange();
  for (int lead = 0; lead < leadCount; ++lead) {
    ui->ecgDisplay1->setVisibleChannel(lead,
                                       SessionChoices::monitorShows(lead, choices.showLead1[lead], showCM5));
    ui->ecgDisplay2->setVisibleChannel(lead,
                                       SessionChoices::monitorShows(lead, choices.showLead2[lead], showCM5));
    engine->setLeadCleared(lead, choices.clearLead[lead]);
  }
}

void TFormSession::storeChoices() {
  SessionChoices choices;
  // isHidden tells whether the monitor itself was hidden. isVisible would also be false because
  // the window is closed, which it normally is when the destructor calls this.
  choices.useMonitor2 = !ui->ecgDisplay2->isHidden();
  choices.filter = ui->checkFilter->isChecked();
  choices.autoStep = ui->checkAutoStep->isChecked();
  choices.beepBeat = false;
  choices.beepEndStage = ui->sbSndEnd->isChecked();
  choices.showStrip = ui->sbStrip->isChecked();
  choices.showTables = ui->sbTables->isChecked();
  choices.ecgDisplayChannel = ui->comboEcgDisplayChannel->currentIndex();
  const std::vector<std::uint8_t> cleared = engine->getClearedLeads();
  for (int lead = 0; lead < leadCount; ++lead) {
    choices.showLead1[lead] = ui->ecgDisplay1->getVisibleChannel(lead);
    choices.showLead2[lead] = ui->ecgDisplay2->getVisibleChannel(lead);
    // The engine may report fewer leads than the window handles; those past the end are stored as
    // not cleared.
    choices.clearLead[lead] = lead < static_cast<int>(cleared.size()) ? cleared[lead] : 0;
  }
  choices.write(protocol.getType());
}

void TFormSession::tb3CClick() {
  TSessionConfig::execute(this, ui->ecgDisplay2, ui->ecgDisplay1, engine.get());
  // The panel is laid out again in case the second monitor was shown or hidden.
  panelMonitorResize();
}

void TFormSession::templateChosen(int index) {
  applyAcqTemplate(index, *ui->tb3C->menu(), *engine, *ui->ecgDisplay1, *ui->ecgDisplay2);
  panelMonitorResize();
}

// The marks from strip, monitors, trends and print button all end here, differing in span, in
// whether the event shows in the report and in whether it is saved or printed. Without an engine
// or an event editor nothing is marked.
void TFormSession::markSpan(TSessionEventMarker::Span span, bool showInReport,
                            TSessionEventMarker::Action action) {
  if (!engine || !FormEventEditor) return;
  TSessionEventMarker(engine.get(), study, &printingStrip()).mark("", span, showInReport, action);
}

// Start creates a new strip report, so the printer, the queues and the message handler are set at
// each use and not once. When printQueues is not set, the report keeps the queues it has.
TSessionStripReport& TFormSession::printingStrip() {
  stripReport->printer = printer;
  if (printQueues) stripReport->queues = printQueues;
  stripReport->tell = [this](const std::string& text) { notify(qs(text)); };
  return *stripReport;
}

// Messages share one window that does not block the test. While it is open, new texts go on top:
// "A" followed by "B" reads B, then A. Once it has been closed, the next message starts a new
// list.
void TFormSession::notify(const QString& text) {
  if (!notice || !notice->isVisible()) {  // a notice closed is deleted once its events are done
    notice = new QMessageBox(QMessageBox::Warning, qs(_("Atención")), QString(), QMessageBox::Ok, this);
    notice->setObjectName(QStringLiteral("sessionNotice"));
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setModal(false);
    notice->setAttribute(Qt::WA_ShowWithoutActivating);  // the keys stay with the test
    noticeTexts.clear();
  }
  noticeTexts.prepend(text);
  notice->setText(noticeTexts.join(QStringLiteral("\n\n")));
  notice->show();
}

void TFormSession::markStrip() {
  markSpan(
      TSessionEventMarker::stripSpan(ui->ecgDisplay0->getStartTime(), ui->ecgDisplay0->getViewDuration()),
      true, TSessionEventMarker::save);
}

void TFormSession::markMonitor(TSignalMonitorDisplay* monitor) {
  // A monitor shows the live end of the recording, so the span is worked out from the recorded
  // length at this moment and the width of the monitor's view.
  markSpan(TSessionEventMarker::monitorSpan(study->signal->getDuration(), monitor->getViewDuration()), true,
           TSessionEventMarker::save);
}

void TFormSession::markTrend(double selectedTime) {
  // The trend page gives its time in days and the span is in seconds: 0.01 days becomes 864
  // seconds.
  markSpan(TSessionEventMarker::trendSpan(selectedTime * daySeconds), true, TSessionEventMarker::save);
}

void TFormSession::tbPrintClick() {
  markSpan(
      TSessionEventMarker::stripSpan(ui->ecgDisplay0->getStartTime(), ui->ecgDisplay0->getViewDuration()),
      false, TSessionEventMarker::print);
}

void TFormSession::checkFilterClick() {
  attachMonitors();
}

void TFormSession::dataUpdated() {
  ui->ecgDisplay1->updateGraphic();
  ui->ecgDisplay2->updateGraphic();
  // The monitors are also redrawn before the protocol starts, but there are no times to show until
  // it runs.
  if (!engine->protocolRunning) return;
  // The rate is rounded before the test, so 0.4 counts as no rate.
  if (std::lround(engine->heartRate) <= 0) ui->topBand->showNoRate();
  const double duration = study->signal->getDuration();
  const QString elapsed = qs(formatMinutes(static_cast<int>(duration)));
  // The exercise of a ramp is made of many stages, so its clock counts from the start of the phase
  // and does not go back to zero at each one.
  const double start = protocol.getMode() == rampMode ? engine->phaseStartTime : engine->stageStartTime;
  // Fractions of a second are dropped: a duration of 200.7 with a start of 180.0 shows 20 seconds.
  const int inStage = static_cast<int>(duration - start);
  const TErgoProtocolStage* stage = engine->protocol.getStage(engine->currentStage);
  // A progress of -1 is passed when the engine has no current stage.
  ui->topBand->showTimes(elapsed, qs(formatMinutes(inStage)),
                         stage ? stageProgress(inStage, stage->getDuration()) : -1);
}

void TFormSession::beat(TBeat* beat) {
  const int rate = static_cast<int>(std::lround(engine->heartRate));
  if (rate > 0) {
    ui->topBand->showRate(rate);
    if (ui->sbSndEnd->isChecked() && beep) beep();
  }
  if (engine->protocolRunning) {
    if (ui->checkAutoStep->isChecked()) {
      ui->ecgDisplay0->setSelectedBeatId(beat->id);
      // The strip scrolls so that the end of the beat falls at its right edge. A beat at 125.0 s
      // lasting 0.8 s, in a view of 10 s, gives a start of 115.8; near the beginning the result
      // would be negative and is held at 0.
      ui->ecgDisplay0->setStartTime(
          std::max(0.0, beat->time + beat->duration - ui->ecgDisplay0->getViewDuration()));
    } else {
      // Without automatic advance the strip is redrawn where it stands, so the stretch being
      // looked at does not move away.
      ui->ecgDisplay0->updateGraphic();
    }
    if (ui->PageControl1->currentWidget() == ui->tabSheetTrends) ui->tabSheetTrends->refresh();
  } else if (!engine->protocolFinished && static_cast<int>(beat->getGlobalValue(TBeat::heartRate)) > 0) {
    // The rate is cut to a whole number, so the beat needs at least 1 to start the protocol. The
    // protocolFinished test keeps beats that arrive after the end from starting it again.
    engine->startProtocol(clock().c_str());
  }
  averages->update();
}

void TFormSession::protocolStarted() {
  showStage();
  for (QWidget* control : std::initializer_list<QWidget*>{ui->tbPrint, ui->sbSndEnd, ui->sbSpeed})
    control->setEnabled(true);
  // Next stage is offered only when there is a second stage to go to; recovery waits until
  // stageChanged finds an exercise stage.
  ui->topBand->setCommandsEnabled(false, protocol.getStageCount() > 1, false, true);
  ui->topBand->entry().setEntryEnabled(true);
}

void TFormSession::stageChanged() {
  // The stage just closed is handed to the printer first, before showStage moves the window on to
  // the new one.
  if (stripReport) printingStrip().printClosedStage(protocol.getAutoPrint());
  showStage();
  ui->tabSheetTrends->updateMets();
  const TErgoProtocolStage* stage = engine->protocol.getStage(engine->currentStage);
  // With 5 stages, next stage is enabled at indexes 0 to 3 and disabled at 4, the last.
  ui->topBand->setCommandsEnabled(false, engine->currentStage < engine->protocol.getStageCount() - 1,
                                  stage && stage->getPhase() == exercisePhase, true);
}

// Must run exactly once for each stage entered, because it advances the counter of the phase.
// Calling it just to redraw the band would number the stages wrongly.
void TFormSession::showStage() {
  // The running stage is numbered one past those in the study's protocol: with 3 there, it is
  // stage 4.
  stageNumber = study->protocol->getStageCount() + 1;
  averages->setStageNumber(stageNumber);
  const TErgoProtocolStage* stage = engine->protocol.getStage(engine->currentStage);
  // Past the last stage the band keeps what it shows, though the averages already have the new
  // number.
  if (!stage || engine->currentStage >= engine->protocol.getStageCount()) return;
  const int phase = stage->getPhase();
  std::string name;
  int count = 0;
  if (phase >= 0 && phase < 3) {
    // Each phase has its own count, so the first exercise stage is number 1 however many rest
    // stages came before.
    count = ++phaseCounters[phase];
    name = _(phaseNames[phase]);
  }
  if (protocol.getType() == TErgoProtocol::treadmill) {
    // The values are requested in the working units, so the number and the unit beside it agree.
    ui->topBand->showBelt(unitValue(stage->getParameter("speed", speedUnits), speedUnits),
                          unitValue(stage->getParameter("incline", inclineUnits), inclineUnits));
  } else if (protocol.getType() == TErgoProtocol::ergometer) {
    ui->topBand->showWorkload(unitValue(stage->getParameter("workload", workloadUnits), workloadUnits));
  }
  std::string label = stageLabel(count, name);
  if (protocol.getMode() == rampMode) {
    // A ramp runs its exercise stages twice as long as planned: the panel says when it is past.
    const int planned = engine->protocol.countStagesInPhase(exercisePhase) / 2;
    // With 40 exercise stages 20 are planned: the 20th still shows the plain phase name and the
    // 21st adds that the planned duration is past. Other ramp stages show the name without a
    // number.
    label = phase == exercisePhase && count > planned
                ? i18n::substitute(_("%s (pasada la duración prevista)"), {name})
                : name;
  }
  ui->topBand->showStage(qs(label), qs(formatMinutes(static_cast<int>(stage->getDuration()))));
  ui->topBand->showComment(qs(stage->getComment()), true);
  showMachineState();
  ui->ecgDisplay1->setFocus();
}

void TFormSession::message(const char* text) {
  // The text is a translation key, looked up here. The machine state is shown again because the
  // engine may have stopped driving the machine.
  notify(qs(_(text)));
  showMachineState();
}

// A machine given to the test but not driven (dropped, or of another kind than the protocol)
// is set by hand: the stage panel says so.
void TFormSession::showMachineState() {
  ui->topBand->setMachineManual(machine && engine && !engine->machine);
}
