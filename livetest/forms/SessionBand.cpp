/*
 * Forms the view of the live window's top band: the host pushes texts, marks and rates in through
 * the show and set methods, and button clicks go out through the four callbacks. The band holds no
 * test logic; apart from its widgets it stores just the plain protocol name, from which the title
 * is rebuilt. setMarks sets the gauge ranges that showRate then limits its values to.
 */
#include "SessionBand.h"

#include <QPlainTextEdit>

#include <algorithm>

#include "QtText.h"
#include "TErgoProtocol.h"
#include "TFrameSessionEntry.h"
#include "Translation.h"
#include "ui_SessionBand.h"

using i18n::_;

SessionBand::SessionBand(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::SessionBand>()) {
  ui->setupUi(this);
  // Owned by its Qt parent, so the raw pointer is never deleted here.
  entryFrame = new TFrameSessionEntry(ui->gbStudyData, nullptr);
  ui->studyDataLayout->addWidget(entryFrame);
  // Relies on the entry frame having a child of exactly this name and type; findChild returns null
  // otherwise.
  entryFrame->findChild<QPlainTextEdit*>("memoComment")->setMaximumHeight(56);
  // The stage's clock stands apart from the longest stage name ("1º Recuperación").
  ui->lbStage->setContentsMargins(0, 0, ui->lbStage->fontMetrics().horizontalAdvance("MM"), 0);
  ui->gaugeMaxBPM->hide();
  ui->gaugeSubMaxBPM->hide();
  // The callbacks are looked up at click time, so the host can assign them after construction, but
  // must do so before a click: calling an empty std::function throws.
  connect(ui->btStart, &QPushButton::clicked, this, [this] { OnStart(); });
  connect(ui->btNextStage, &QPushButton::clicked, this, [this] { OnNextStage(); });
  connect(ui->btRecovery, &QPushButton::clicked, this, [this] { OnRecovery(); });
  connect(ui->btEnd, &QPushButton::clicked, this, [this] { OnEnd(); });
}

// Defined here because the header only forward-declares Ui::SessionBand, and unique_ptr needs the
// complete type to delete it.
SessionBand::~SessionBand() = default;

// Renews the fixed captions only. The manual suffix on the protocol name keeps its old language
// until setMachineManual is called again.
void SessionBand::retranslateUi() {
  ui->gbCommands->setTitle(qs(_("Comandos")));
  ui->btStart->setText(qs(_("Iniciar")));
  ui->btNextStage->setText(qs(_("Próxima etapa")));
  ui->btRecovery->setText(qs(_("Recuperación")));
  ui->btEnd->setText(qs(_("Finalizar")));
  ui->gbStudyData->setTitle(qs(_("Datos del estudio")));
  entryFrame->retranslateUi();
  ui->gbElapsed->setTitle(qs(_("Transcurrido")));
  ui->gbHeartRate->setTitle(qs(_("FC")));
  ui->lbSpeedCaption->setText(qs(_("Velocidad")));
  ui->lbInclineCaption->setText(qs(_("Inclinación")));
  ui->lbWorkloadCaption->setText(qs(_("Carga de trabajo")));
}

void SessionBand::setCommandsEnabled(bool start, bool nextStage, bool recovery, bool end) {
  ui->btStart->setEnabled(start);
  ui->btNextStage->setEnabled(nextStage);
  ui->btRecovery->setEnabled(recovery);
  ui->btEnd->setEnabled(end);
}

void SessionBand::focusStart() {
  ui->btStart->setFocus();
}

// Starts the panel afresh and drops a manual suffix. Readouts that the machine type has show
// "---", the others are blank: a treadmill gets speed and incline, an ergometer the workload.
void SessionBand::showProtocol(const std::string& name, int type, bool stages) {
  protocolName = qs(name);
  ui->lbProtocol->setText(protocolName);
  ui->lbStage->setText("---");
  ui->lbSpeedCaption->setEnabled(type == TErgoProtocol::treadmill);
  ui->lbInclineCaption->setEnabled(type == TErgoProtocol::treadmill);
  ui->lbWorkloadCaption->setEnabled(type == TErgoProtocol::ergometer);
  ui->lbSpeed->setText(type == TErgoProtocol::treadmill ? "---" : "");
  ui->lbIncline->setText(type == TErgoProtocol::treadmill ? "---" : "");
  ui->lbWorkload->setText(type == TErgoProtocol::ergometer ? "---" : "");
  ui->lbStageDuration->setVisible(stages);
  ui->lbStageSeparator->setVisible(stages);
  ui->gaugeStage->setVisible(stages);
}

void SessionBand::showStage(const QString& stage, const QString& duration) {
  ui->lbStage->setText(stage);
  ui->lbStageDuration->setText(duration);
}

void SessionBand::setMachineManual(bool manual) {
  // Built from the stored name, so repeated calls do not pile up suffixes.
  ui->lbProtocol->setText(manual ? protocolName + QStringLiteral(" — ") + qs(_("equipo en manual"))
                                 : protocolName);
}

void SessionBand::showBelt(const QString& speed, const QString& incline) {
  ui->lbSpeed->setText(speed);
  ui->lbIncline->setText(incline);
}

void SessionBand::showWorkload(const QString& workload) {
  ui->lbWorkload->setText(workload);
}

void SessionBand::showTimes(const QString& elapsed, const QString& inStage, int stagePercent) {
  ui->lbECGTimer->setText(elapsed);
  ui->lbProtocolTimer->setText(elapsed);
  ui->lbStageTimer->setText(inStage);
  // A negative percentage leaves the gauge as it is.
  if (stagePercent >= 0) ui->gaugeStage->setValue(stagePercent);
}

void SessionBand::setMarks(int maximum, int submaximal) {
  ui->Chart1->setMarks(maximum, submaximal);
  ui->gaugeMaxBPM->setRange(0, maximum);
  ui->gaugeSubMaxBPM->setRange(0, submaximal);
}

// Call once per new rate, since each call also pushes a bar into the chart. The gauges stop at
// their own marks: with marks 150 and 120, a rate of 130 shows as 130 and 120.
void SessionBand::showRate(int rate) {
  ui->lbBPM->setText(QString::number(rate));
  ui->Chart1->addRate(rate);
  ui->gaugeMaxBPM->setValue(std::min(rate, ui->gaugeMaxBPM->maximum()));
  ui->gaugeSubMaxBPM->setValue(std::min(rate, ui->gaugeSubMaxBPM->maximum()));
}

// Leaves the chart alone, so the bars of earlier beats stay visible.
void SessionBand::showNoRate() {
  ui->lbBPM->setText("---");
  ui->gaugeMaxBPM->setValue(0);
  ui->gaugeSubMaxBPM->setValue(0);
}

void SessionBand::setSpeedShown(bool shown) {
  ui->lbSpeed->setVisible(shown);
}

void SessionBand::showComment(const QString& text, bool editable) {
  entryFrame->showComment(text, editable);
}
