/*
 * Lets the user choose the acquisition device and whether CM5 is shown. The stored choices are
 * read each time the dialog is shown and written only when OK is accepted, so Cancel changes
 * nothing in the configuration. Both steps go through ergoDatabase, which must exist before the
 * dialog is shown.
 */
#include "TFormSourceConfig.h"

#include <QApplication>
#include <QMessageBox>

#include "CatalogueTranslator.h"
#include "QtText.h"
#include "TErgoDatabase.h"
#include "TextCompare.h"
#include "Translation.h"
#include "ui_TFormSourceConfig.h"

TFormSourceConfig* FormSourceConfig = nullptr;

TFormSourceConfig::TFormSourceConfig(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormSourceConfig>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  connect(ui->btOK, &QPushButton::clicked, this, &TFormSourceConfig::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormSourceConfig::~TFormSourceConfig() = default;

void TFormSourceConfig::retranslateUi() {
  ui->retranslateUi(this);
}

// Any other stored device leaves the radio buttons as they were.
void TFormSourceConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const std::string source = ergoDatabase->getConfigString("adquisition/source");
  // Case is ignored, so the "USB" and "DEMO" that accept writes match here.
  if (text::equalsIgnoringCase(source, "usb"))
    ui->rbUSBPort->setChecked(true);
  else if (text::equalsIgnoringCase(source, "demo"))
    ui->rbDemo->setChecked(true);
  ui->cbCM5->setChecked(ergoDatabase->getConfigBool("show/CM5"));
}

void TFormSourceConfig::accept() {
  // With no device chosen, returning before QDialog::accept keeps the dialog open and stores
  // nothing, not even the CM5 choice.
  if (!ui->rbUSBPort->isChecked() && !ui->rbDemo->isChecked()) {
    QMessageBox::information(this, QApplication::applicationDisplayName(),
                             qs(i18n::_("Debe seleccionar el dispositivo de adquisición.")));
    return;
  }
  ergoDatabase->setConfigString("adquisition/source", ui->rbUSBPort->isChecked() ? "USB" : "DEMO");
  ergoDatabase->setConfigBool("show/CM5", ui->cbCM5->isChecked());
  QDialog::accept();
}
