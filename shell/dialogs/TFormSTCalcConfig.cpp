/*
 * Loads the ST method and ST point into two groups of radio buttons and stores them on accept.
 * Only the method can be left without a choice, so it alone is checked before writing.
 */
#include "TFormSTCalcConfig.h"

#include <QApplication>
#include <QMessageBox>

#include "CatalogueTranslator.h"
#include "QtText.h"
#include "TErgoDatabase.h"
#include "TextCompare.h"
#include "Translation.h"
#include "ui_TFormSTCalcConfig.h"

TFormSTCalcConfig* FormSTCalcConfig = nullptr;

TFormSTCalcConfig::TFormSTCalcConfig(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormSTCalcConfig>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  connect(ui->btOK, &QPushButton::clicked, this, &TFormSTCalcConfig::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormSTCalcConfig::~TFormSTCalcConfig() = default;

void TFormSTCalcConfig::retranslateUi() {
  ui->retranslateUi(this);
}

// An unknown value leaves the buttons as they were.
void TFormSTCalcConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The method is matched in any letter case. The point has a default instead: any value but "60"
  // selects J + 80.
  const std::string method = ergoDatabase->getConfigString("process/STCalc");
  if (text::equalsIgnoringCase(method, "manual"))
    ui->rbManual->setChecked(true);
  else if (text::equalsIgnoringCase(method, "auto"))
    ui->rbAuto->setChecked(true);
  (ergoDatabase->getConfigString("process/STPoint") == "60" ? ui->rbJ60 : ui->rbJ80)->setChecked(true);
}

void TFormSTCalcConfig::accept() {
  // Possible when the stored method was unknown and no button was checked before. The return comes
  // ahead of both writes, so neither setting changes.
  if (!ui->rbManual->isChecked() && !ui->rbAuto->isChecked()) {
    QMessageBox::information(this, QApplication::applicationDisplayName(),
                             qs(i18n::_("Debe seleccionar un método de cálculo.")));
    return;
  }
  ergoDatabase->setConfigString("process/STCalc", ui->rbManual->isChecked() ? "manual" : "auto");
  ergoDatabase->setConfigString("process/STPoint", ui->rbJ60->isChecked() ? "60" : "80");
  QDialog::accept();
}
