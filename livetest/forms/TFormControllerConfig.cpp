#include "TFormControllerConfig.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>

#include <string>
#include <string_view>

#include "CatalogueTranslator.h"
#include "QtText.h"
#include "TErgoController.h"
#include "TErgoDatabase.h"
#include "TextCompare.h"
#include "Translation.h"
#include "ui_TFormControllerConfig.h"

TFormControllerConfig* FormControllerConfig = nullptr;

namespace {

// The id of an entry "id/display name": the text before its first slash.
std::string_view idOf(std::string_view entry) {
  return entry.substr(0, entry.find('/'));
}

std::string_view displayNameOf(std::string_view entry) {
  const size_t slash = entry.find('/');
  return slash == std::string_view::npos ? entry : entry.substr(slash + 1);
}

int countOf(const char* const* entries) {
  int count = 0;
  while (entries[count]) ++count;
  return count;
}

}  // namespace

TFormControllerConfig::TFormControllerConfig(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormControllerConfig>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  fitTitle();
  fillLists();
  connect(ui->rbManual, &QRadioButton::clicked, this, [this] { rbManualClick(); });
  connect(ui->rbAutomatic, &QRadioButton::clicked, this, [this] { rbAutomaticClick(); });
  connect(ui->btOK, &QPushButton::clicked, this, &TFormControllerConfig::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormControllerConfig::~TFormControllerConfig() = default;

void TFormControllerConfig::retranslateUi() {
  ui->retranslateUi(this);
  fitTitle();
}

// As wide as the title in a bold face, with room for the window manager's icon and buttons:
// the title is the longest text of the dialog in some languages.
void TFormControllerConfig::fitTitle() {
  constexpr int titleBarRoom = 120;
  QFont bold = font();
  bold.setBold(true);
  setMinimumWidth(QFontMetrics(bold).horizontalAdvance(windowTitle()) + titleBarRoom);
}

// List position i stands for entry i of the library's arrays. The whole entry is translated,
// so a catalogue may rename the machine but not its id.
void TFormControllerConfig::fillLists() {
  for (const char* const* entry = TErgoController::controllerNames; *entry; ++entry)
    ui->cbControllerName->addItem(qs(std::string(displayNameOf(i18n::_(*entry)))));
  for (const char* const* port = TErgoController::controllerPorts; *port; ++port)
    ui->cbControllerPort->addItem(QString::fromLatin1(*port));
  ui->cbControllerName->setCurrentIndex(-1);
  ui->cbControllerPort->setCurrentIndex(-1);
  connect(ui->cbControllerPort, &QComboBox::currentIndexChanged, this, [this](int index) {
    ui->lbPortDevice->setText(
        index < 0
            ? QString()
            : qs(i18n::substitute(i18n::_("Abre el dispositivo %s"),
                                  {TErgoController::portDevice(TErgoController::controllerPorts[index])})));
  });
}

void TFormControllerConfig::setListsEnabled(bool on) {
  for (QWidget* widget :
       {static_cast<QWidget*>(ui->cbControllerName), static_cast<QWidget*>(ui->cbControllerPort),
        static_cast<QWidget*>(ui->lbControllerNameLabel), static_cast<QWidget*>(ui->lbControllerPortLabel),
        static_cast<QWidget*>(ui->lbPortDevice)})
    widget->setEnabled(on);
}

// A stored type selects the first machine whose id begins it (letter case aside); a value
// that matches nothing leaves the selection as it was.
void TFormControllerConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const std::string type = ergoDatabase->getConfigString("controller/type");
  const std::string port = ergoDatabase->getConfigString("controller/port");
  if (type.empty()) {
    ui->rbManual->setChecked(true);
    setListsEnabled(false);
    return;
  }
  ui->rbAutomatic->setChecked(true);
  setListsEnabled(true);
  const std::string_view stored = type;
  for (int index = 0; TErgoController::controllerNames[index]; ++index) {
    const std::string_view id = idOf(TErgoController::controllerNames[index]);
    if (stored.size() >= id.size() && text::equalsIgnoringCase(stored.substr(0, id.size()), id)) {
      ui->cbControllerName->setCurrentIndex(index);
      break;
    }
  }
  for (int index = 0; TErgoController::controllerPorts[index]; ++index)
    if (text::equalsIgnoringCase(port, TErgoController::controllerPorts[index])) {
      ui->cbControllerPort->setCurrentIndex(index);
      break;
    }
}

void TFormControllerConfig::rbManualClick() {
  setListsEnabled(false);
}

void TFormControllerConfig::rbAutomaticClick() {
  setListsEnabled(true);
  for (QComboBox* list : {ui->cbControllerName, ui->cbControllerPort})
    if (list->currentIndex() < 0 && list->count() > 0) list->setCurrentIndex(0);
}

// Automatic control needs a machine and a port: a stored value that matched nothing may
// leave a list without a selection.
void TFormControllerConfig::accept() {
  const int name = ui->cbControllerName->currentIndex();
  const int portIndex = ui->cbControllerPort->currentIndex();
  const bool automatic = ui->rbAutomatic->isChecked();
  const bool chosen = automatic ? name >= 0 && name < countOf(TErgoController::controllerNames) &&
                                      portIndex >= 0 && portIndex < countOf(TErgoController::controllerPorts)
                                : ui->rbManual->isChecked();
  if (!chosen) {
    QMessageBox::information(this, QApplication::applicationDisplayName(),
                             qs(i18n::_("Debe seleccionar un equipo de ergometría.")));
    return;
  }
  ergoDatabase->setConfigString("controller/type",
                                automatic ? std::string(idOf(TErgoController::controllerNames[name])) : "");
  ergoDatabase->setConfigString("controller/port",
                                automatic ? TErgoController::controllerPorts[portIndex] : "");
  QDialog::accept();
}
