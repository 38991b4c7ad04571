/*
 * Shows the two unit settings as pairs of radio buttons and writes them back on accept.
 * checkStored does the loading for both pairs and reports an unknown value to showEvent, which
 * warns the user and leaves that pair alone.
 */
#include "TFormWorkingUnitsConfig.h"

#include <QApplication>
#include <QMessageBox>

#include "CatalogueTranslator.h"
#include "QtText.h"
#include "TErgoDatabase.h"
#include "TextCompare.h"
#include "Translation.h"
#include "ui_TFormWorkingUnitsConfig.h"

TFormWorkingUnitsConfig* FormWorkingUnitsConfig = nullptr;

namespace {

// Checks the button whose unit the stored value names (any letter case); false when none.
bool checkStored(const std::string& key, QRadioButton* first, const char* firstUnit, QRadioButton* second,
                 const char* secondUnit) {
  // Neither button is touched on a mismatch, so a choice from an earlier showing remains.
  const std::string value = ergoDatabase->getConfigString(key);
  if (text::equalsIgnoringCase(value, firstUnit))
    first->setChecked(true);
  else if (text::equalsIgnoringCase(value, secondUnit))
    second->setChecked(true);
  else
    return false;
  return true;
}

}  // namespace

TFormWorkingUnitsConfig::TFormWorkingUnitsConfig(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormWorkingUnitsConfig>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  connect(ui->btOK, &QPushButton::clicked, this, &TFormWorkingUnitsConfig::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormWorkingUnitsConfig::~TFormWorkingUnitsConfig() = default;

void TFormWorkingUnitsConfig::retranslateUi() {
  ui->retranslateUi(this);
}

void TFormWorkingUnitsConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Takes the message untranslated: N_ only marks the text for the catalogue, and the lookup
  // happens here when the warning is shown.
  const auto invalid = [this](const char* message) {
    QMessageBox::warning(this, QApplication::applicationDisplayName(), qs(i18n::_(message)));
  };
  // The two settings are checked independently, so two bad values give two warnings, one after the
  // other.
  if (!checkStored("workingUnits/treadmillSpeed", ui->rbSpeedKMH, "km/h", ui->rbSpeedMPH, "mph"))
    invalid(i18n::N_("Valor de configuración workingUnits/treadmillSpeed inválido"));
  if (!checkStored("workingUnits/ergometerWorkload", ui->rbWorkloadWATTS, "watts", ui->rbWorkloadKGMMIN,
                   "kgm/min"))
    invalid(i18n::N_("Valor de configuración workingUnits/ergometerWorkload inválido"));
}

void TFormWorkingUnitsConfig::accept() {
  // A pair with no button checked is skipped. Its stored value then stays, even an invalid one,
  // instead of being replaced by a unit nobody chose.
  if (ui->rbSpeedKMH->isChecked() || ui->rbSpeedMPH->isChecked())
    ergoDatabase->setConfigString("workingUnits/treadmillSpeed",
                                  ui->rbSpeedKMH->isChecked() ? "km/h" : "mph");
  if (ui->rbWorkloadWATTS->isChecked() || ui->rbWorkloadKGMMIN->isChecked())
    ergoDatabase->setConfigString("workingUnits/ergometerWorkload",
                                  ui->rbWorkloadWATTS->isChecked() ? "watts" : "kgm/min");
  QDialog::accept();
}
