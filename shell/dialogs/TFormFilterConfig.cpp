/*
 * Moves the two filter settings between the database and the controls: showEvent reads them in,
 * accept writes them out. The noise setting is one text but is shown as a check box plus three
 * radio buttons, which checkFilterClick enables only while the box is on.
 */
#include "TFormFilterConfig.h"

#include <QApplication>
#include <QMessageBox>

#include "CatalogueTranslator.h"
#include "QtText.h"
#include "TErgoDatabase.h"
#include "Translation.h"
#include "ui_TFormFilterConfig.h"

TFormFilterConfig* FormFilterConfig = nullptr;

TFormFilterConfig::TFormFilterConfig(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormFilterConfig>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  connect(ui->checkFilter, &QCheckBox::toggled, this, [this] { checkFilterClick(); });
  connect(ui->btOK, &QPushButton::clicked, this, &TFormFilterConfig::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormFilterConfig::~TFormFilterConfig() = default;

void TFormFilterConfig::retranslateUi() {
  ui->retranslateUi(this);
}

// A noise value other than the three filter names (any letter case differing) shows the
// filter off; the radio buttons then keep their last choice.
void TFormFilterConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ui->checkBaseline->setChecked(ergoDatabase->getConfigString("filter/baseline") == "yes");
  const std::string noise = ergoDatabase->getConfigString("filter/noise");
  // Assumed on at first; the last branch below turns it off for "no" or any other text that is not
  // one of the three names, compared with exact letter case.
  ui->checkFilter->setChecked(true);
  if (noise == "notch50hz")
    ui->rbNotch50hz->setChecked(true);
  else if (noise == "notch60hz")
    ui->rbNotch60hz->setChecked(true);
  else if (noise == "lowpass35hz")
    ui->rbLowpass35hz->setChecked(true);
  else
    ui->checkFilter->setChecked(false);
  // Called directly because toggled is emitted only when the state changes, so a box already in
  // the right state would leave the buttons as they were.
  checkFilterClick();
}

void TFormFilterConfig::checkFilterClick() {
  const bool on = ui->checkFilter->isChecked();
  for (QRadioButton* button : {ui->rbNotch50hz, ui->rbNotch60hz, ui->rbLowpass35hz}) button->setEnabled(on);
}

void TFormFilterConfig::accept() {
  std::string noise = "no";
  if (ui->checkFilter->isChecked()) {
    if (ui->rbNotch50hz->isChecked())
      noise = "notch50hz";
    else if (ui->rbNotch60hz->isChecked())
      noise = "notch60hz";
    else if (ui->rbLowpass35hz->isChecked())
      noise = "lowpass35hz";
    else {
      // Reached when the filter is on but no type was ever chosen. Returning before the first
      // write leaves both settings untouched and the dialog open.
      QMessageBox::information(this, QApplication::applicationDisplayName(),
                               qs(i18n::_("Debe seleccionar un tipo de filtro")));
      return;
    }
  }
  ergoDatabase->setConfigString("filter/baseline", ui->checkBaseline->isChecked() ? "yes" : "no");
  ergoDatabase->setConfigString("filter/noise", noise);
  QDialog::accept();
}
