/*
 * Moves report options between a TErgoReportData object, which holds them as texts, and the
 * dialog's check boxes, radio buttons and combos. The report data must be set before exec; each
 * showing then loads the controls through FormShow, and accept writes them back, saves, and copies
 * a list of keys to the database defaults. Combo positions are stored as decimal numbers and
 * yes/no choices as "true" or "false". The full disclosure check box decides both which of its
 * controls are enabled and whether their options are written.
 */
#include "TFormReportOptions.h"

#include <QApplication>
#include <QMessageBox>

#include <array>

#include "CatalogueTranslator.h"
#include "ErgoError.h"
#include "QtText.h"
#include "ReportFormat.h"
#include "ReportSettings.h"
#include "TErgoDatabase.h"
#include "TErgoReportData.h"
#include "Translation.h"
#include "WorkstationLocale.h"
#include "ui_TFormReportOptions.h"

TFormReportOptions* FormReportOptions = nullptr;

namespace {

// Leads are numbered 0 to 12, with CM5 last. The array in leadCheck and the printLead keys share
// this numbering, so reordering the array would tie stored options to other leads.
constexpr int leadCount = 13;
constexpr int cm5Lead = 12;
constexpr int leadPanelHeight = 169;

std::string flagText(bool on) {
  return on ? "true" : "false";
}

// Lead 3, which is aVR in leadCheck, gives "printLead(3)".
std::string leadKey(int lead) {
  return "printLead(" + std::to_string(lead) + ")";
}

}  // namespace

TFormReportOptions::TFormReportOptions(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormReportOptions>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  // Read once in the constructor, so a later change of the setting shows only in a newly built
  // dialog.
  showCM5 = reportsettings::flag("show/CM5");
  ui->checkPrintLeadCM5->setVisible(showCM5);
  // Removing index 12 leaves the positions below it unchanged, so stored channel indexes from 0 to
  // 11 keep their meaning.
  if (!showCM5) ui->comboFullDisclosurePrintChannelIndex->removeItem(cm5Lead);
  ui->lbRhythm->setVisible(true);
  ui->comboRhythmIndex->setVisible(true);
  ui->panelPrintLeads->setMinimumHeight(leadPanelHeight);
  // clicked is emitted for user clicks but not for setChecked, which is why FormShow calls
  // enableFullDisclosureOptions itself after loading the box.
  connect(ui->checkPrintFullDisclosure, &QCheckBox::clicked, this,
          [this] { enableFullDisclosureOptions(ui->checkPrintFullDisclosure->isChecked()); });
  connect(ui->btOK, &QPushButton::clicked, this, &TFormReportOptions::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormReportOptions::~TFormReportOptions() = default;

void TFormReportOptions::setReportData(TErgoReportData* data) {
  reportData = data;
}

void TFormReportOptions::retranslateUi() {
  // Retranslating rewrites the combo's items and can change its edit field, so the typed factor is
  // put aside and restored afterwards.
  const QString heightFactor = ui->comboFullDisclosureHeightFactor->currentText();
  ui->retranslateUi(this);
  ui->comboFullDisclosureHeightFactor->setEditText(heightFactor);
  // The strip length with the workstation's decimal separator, whatever the catalogue wrote.
  const QString stripSeconds = workstationDecimal(7.5, 1);
  // Both spellings are replaced: with a comma separator "7.5" becomes "7,5" and the second pass
  // changes nothing.
  for (QRadioButton* button : {ui->rbPrintCompleteEventFalse, ui->rbPrintCompleteEventTrue})
    button->setText(button->text()
                        .replace(QLatin1String("7.5"), stripSeconds)
                        .replace(QLatin1String("7,5"), stripSeconds));
}

QCheckBox* TFormReportOptions::leadCheck(int lead) const {
  const std::array<QCheckBox*, leadCount> checks = {
      ui->checkPrintLeadI,   ui->checkPrintLeadII,  ui->checkPrintLeadIII, ui->checkPrintLeadaVR,
      ui->checkPrintLeadaVL, ui->checkPrintLeadaVF, ui->checkPrintLeadV1,  ui->checkPrintLeadV2,
      ui->checkPrintLeadV3,  ui->checkPrintLeadV4,  ui->checkPrintLeadV5,  ui->checkPrintLeadV6,
      ui->checkPrintLeadCM5};
  // The index must lie in 0 to 12, as it does in the loops over leadCount.
  return checks[lead];
}

void TFormReportOptions::enableOptions(bool enabled) {
  // findChildren also descends into nested containers, so controls at any depth are switched while
  // the four panels themselves keep their state.
  for (QWidget* panel : {ui->Panel1, ui->Panel3, ui->Panel4, ui->Panel5})
    for (QWidget* control : panel->findChildren<QWidget*>()) control->setEnabled(enabled);
  ui->checkPrintFullDisclosure->setEnabled(enabled);
}

void TFormReportOptions::enableFullDisclosureOptions(bool enabled) {
  // The list type is spelled out because the controls are of different classes, from which no
  // common element type would be deduced.
  for (QWidget* control : std::initializer_list<QWidget*>{
           ui->rbFullDisclosure5minPage, ui->rbFullDisclosure10minPage, ui->lbFullDisclosurePrintChannelIndex,
           ui->comboFullDisclosurePrintChannelIndex, ui->lbFullDisclosureHeightFactor,
           ui->comboFullDisclosureHeightFactor})
    control->setEnabled(enabled);
}

int TFormReportOptions::exec() {
  if (!reportData) throw ErgoError("reportData no fue asignado");
  return QDialog::exec();
}

void TFormReportOptions::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormShow();
}

void TFormReportOptions::FormShow() {
  // Runs even without report data, and before the values are loaded, so a language change since
  // the last showing is picked up.
  retranslateUi();
  if (!reportData) return;
  auto option = [this](const std::string& key) { return reportData->getOption(key); };
  auto flag = [&option](const std::string& key) { return reportformat::isTrue(option(key)); };
  ui->checkPrintProtocolTable->setChecked(flag("printProtocolTable"));
  ui->checkPrintSTLevelTable->setChecked(flag("printSTLevelTable"));
  ui->checkPrintSTSlopeTable->setChecked(flag("printSTSlopeTable"));
  ui->checkPrintProtocolGraphic->setChecked(flag("printProtocolGraphic"));
  ui->checkPrintSTLevelGraphic->setChecked(flag("printSTLevelGraphic"));
  ui->checkPrintSTSlopeGraphic->setChecked(flag("printSTSlopeGraphic"));
  ui->checkPrintAveragedBeatsGraphic->setChecked(flag("printAveragedBeats"));
  (flag("printCompleteEvent") ? ui->rbPrintCompleteEventTrue : ui->rbPrintCompleteEventFalse)
      ->setChecked(true);
  (flag("printTwoColumns") ? ui->rbPrintTwoColumns : ui->rbPrintOneColumn)->setChecked(true);
  ui->checkPrintFullDisclosure->setChecked(flag("printFullDisclosure"));
  enableFullDisclosureOptions(ui->checkPrintFullDisclosure->isChecked());

  // Any number other than 10 selects the 5-minute page.
  const bool tenMinutes = reportformat::leadingInt(option("fullDisclosureMinutesPerPage")) == 10;
  (tenMinutes ? ui->rbFullDisclosure10minPage : ui->rbFullDisclosure5minPage)->setChecked(true);
  const long long lead = reportformat::leadingInt(option("fullDisclosurePrintChannelIndex"));
  QComboBox* leads = ui->comboFullDisclosurePrintChannelIndex;
  // An index outside the combo falls back to the first entry: with 12 entries, a stored 12 selects
  // 0. The rhythm combo below follows the same rule.
  leads->setCurrentIndex(lead > 0 && lead < leads->count() ? static_cast<int>(lead) : 0);
  const std::string factor = option("fullDisclosureHeightFactor");
  // A factor that is not positive leaves the edit field as it was, instead of showing a value that
  // accept would refuse.
  if (reportformat::leadingDouble(factor) > 0) ui->comboFullDisclosureHeightFactor->setEditText(qs(factor));
  ui->checkHideECGMeasurement->setChecked(flag("HideECGMeasurement"));

  // With CM5 hidden its box is forced off, so accept then stores printLead(12) as false whatever
  // it was before.
  for (int i = 0; i < leadCount; ++i) leadCheck(i)->setChecked(flag(leadKey(i)) && (i != cm5Lead || showCM5));
  const long long rhythm = reportformat::leadingInt(option("rhythmIndex"));
  QComboBox* rhythms = ui->comboRhythmIndex;
  rhythms->setCurrentIndex(rhythm > 0 && rhythm < rhythms->count() ? static_cast<int>(rhythm) : 0);
}

void TFormReportOptions::accept() {
  const bool fullDisclosure = ui->checkPrintFullDisclosure->isChecked();
  const std::string heightFactor = ui->comboFullDisclosureHeightFactor->currentText().toStdString();
  // The factor matters only when full disclosure is on. The test comes before the first setOption,
  // so a refusal leaves the report data untouched.
  if (fullDisclosure && !(reportformat::leadingDouble(heightFactor) > 0)) {
    QMessageBox::information(
        this, QApplication::applicationDisplayName(),
        qs(i18n::_(i18n::N_("Debe ingresar un número positivo para el factor de amplitud"))));
    ui->comboFullDisclosureHeightFactor->setFocus();
    return;
  }

  TErgoReportData& data = *reportData;
  data.setOption("printProtocolTable", flagText(ui->checkPrintProtocolTable->isChecked()));
  data.setOption("printSTLevelTable", flagText(ui->checkPrintSTLevelTable->isChecked()));
  data.setOption("printSTSlopeTable", flagText(ui->checkPrintSTSlopeTable->isChecked()));
  data.setOption("printProtocolGraphic", flagText(ui->checkPrintProtocolGraphic->isChecked()));
  data.setOption("printSTLevelGraphic", flagText(ui->checkPrintSTLevelGraphic->isChecked()));
  data.setOption("printSTSlopeGraphic", flagText(ui->checkPrintSTSlopeGraphic->isChecked()));
  data.setOption("printAveragedBeats", flagText(ui->checkPrintAveragedBeatsGraphic->isChecked()));
  data.setOption("printCompleteEvent", flagText(ui->rbPrintCompleteEventTrue->isChecked()));
  data.setOption("printTwoColumns", flagText(ui->rbPrintTwoColumns->isChecked()));
  data.setOption("printFullDisclosure", flagText(fullDisclosure));
  // With full disclosure off, its page length, channel and factor keep their stored values, and
  // the factor, which was not validated in that case, is not written.
  if (fullDisclosure) {
    data.setOption("fullDisclosureMinutesPerPage", ui->rbFullDisclosure5minPage->isChecked() ? "5" : "10");
    data.setOption("fullDisclosurePrintChannelIndex",
                   std::to_string(ui->comboFullDisclosurePrintChannelIndex->currentIndex()));
    data.setOption("fullDisclosureHeightFactor", heightFactor);
  }
  data.setOption("HideECGMeasurement", flagText(ui->checkHideECGMeasurement->isChecked()));
  for (int i = 0; i < leadCount; ++i) data.setOption(leadKey(i), flagText(leadCheck(i)->isChecked()));
  data.setOption("rhythmIndex", std::to_string(ui->comboRhythmIndex->currentIndex()));
  data.save();

  // Values are read from the report data rather than the controls, so a listed option that was not
  // written above is copied with the value it already had. Without a database this step is
  // skipped.
  if (ergoDatabase)
    for (const char* key : reportOptionKeys) ergoDatabase->setDefaultReportOption(key, data.getOption(key));
  QDialog::accept();
}
