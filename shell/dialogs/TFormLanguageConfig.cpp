/*
 * Offers the installed languages in two boxes and stores the chosen codes. fillLanguages builds
 * each box together with a vector of codes in the same order; selectStored and accept rely on that
 * shared index to go from code to entry and back.
 */
#include "TFormLanguageConfig.h"

#include <QComboBox>

#include <algorithm>
#include <cctype>

#include "CatalogueTranslator.h"
#include "QtText.h"
#include "TErgoDatabase.h"
#include "TextCompare.h"
#include "Translation.h"
#include "ui_TFormLanguageConfig.h"

TFormLanguageConfig* FormLanguageConfig = nullptr;

TFormLanguageConfig::TFormLanguageConfig(QWidget* owner)
    : QDialog(owner), ui(std::make_unique<Ui::TFormLanguageConfig>()) {
  CatalogueTranslator::install();
  ui->setupUi(this);
  appLanguages = fillLanguages(ui->cbAppLanguage, "default");
  reportLanguages = fillLanguages(ui->cbReportLanguage, "ErgoReport");
  connect(ui->btOK, &QPushButton::clicked, this, &TFormLanguageConfig::accept);
  connect(ui->btCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TFormLanguageConfig::~TFormLanguageConfig() = default;

void TFormLanguageConfig::retranslateUi() {
  ui->retranslateUi(this);
}

// The codes in lower case, item i of the box standing for code i.
std::vector<std::string> TFormLanguageConfig::fillLanguages(QComboBox* box, const std::string& domain) {
  // The empty code pairs with the system default entry added next, so box and vector start in
  // step.
  std::vector<std::string> codes{std::string()};
  box->addItem(qs(i18n::_("(predeterminado del sistema)")));
  for (std::string code : i18n::installedLanguages(domain)) {
    // The cast to unsigned char matters: std::tolower is undefined for negative char values.
    std::transform(code.begin(), code.end(), code.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    box->addItem(qs(i18n::dgettext("IsoToLanguageNames", code)));
    codes.push_back(std::move(code));
  }
  return codes;
}

void TFormLanguageConfig::selectStored(QComboBox* box, const std::vector<std::string>& codes,
                                       const std::string& key) {
  const std::string stored = ergoDatabase->getConfigString(key);
  // Starts after entry 0, which needs a vector that is never empty. With the codes "", "en" and
  // "es", a stored "ES" selects entry 2; an empty or unknown code falls back to entry 0.
  const auto found = std::find_if(codes.begin() + 1, codes.end(), [&](const std::string& code) {
    return text::equalsIgnoringCase(code, stored);
  });
  box->setCurrentIndex(found == codes.end() ? 0 : static_cast<int>(found - codes.begin()));
}

void TFormLanguageConfig::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The texts come first, as adjustSize measures what the labels hold at that moment.
  retranslateUi();
  // The notes wrap to as many lines as the language needs.
  adjustSize();
  selectStored(ui->cbAppLanguage, appLanguages, "language/application");
  selectStored(ui->cbReportLanguage, reportLanguages, "language/report");
}

void TFormLanguageConfig::accept() {
  const auto chosen = [](const QComboBox* box, const std::vector<std::string>& codes) {
    const int index = box->currentIndex();
    // Entry 0 and the index -1 of a box without selection both give the empty code.
    return index > 0 && index < static_cast<int>(codes.size()) ? codes[index] : std::string();
  };
  ergoDatabase->setConfigString("language/application", chosen(ui->cbAppLanguage, appLanguages));
  ergoDatabase->setConfigString("language/report", chosen(ui->cbReportLanguage, reportLanguages));
  QDialog::accept();
}
