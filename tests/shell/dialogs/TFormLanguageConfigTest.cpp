// The language dialog: the languages installed per domain, their names, the selection from
// the settings and what OK and Cancel store.
#include "TFormLanguageConfig.h"

#include <QComboBox>

#include <fstream>

#include "SettingsDialogFixture.h"
#include "Translation.h"

namespace {

class LanguageConfigTest : public SettingsDialogFixture {
 protected:
  LanguageConfigTest() { i18n::setLanguage(""); }
  ~LanguageConfigTest() override {
    i18n::setLocaleFolder({});
    i18n::setLanguage("");
  }
  // A locale folder whose languages hold catalogues of the domains.
  void installCatalogues(std::initializer_list<std::pair<const char*, const char*>> languageDomains) {
    for (const auto& [language, domain] : languageDomains) {
      const auto folder = temp / "locale" / language / "LC_MESSAGES";
      std::filesystem::create_directories(folder);
      std::ofstream(folder / (std::string(domain) + ".mo"));
    }
    i18n::setLocaleFolder(temp / "locale");
  }
  static QStringList items(QComboBox* box) {
    QStringList texts;
    for (int index = 0; index < box->count(); ++index) texts << box->itemText(index);
    return texts;
  }
};

// "es", "en" and "pt" hold the program's domain, only "es" the reports'; a stored code in
// capitals selects its language and OK stores it as listed; the system default stores "".
TEST_F(LanguageConfigTest, OffersInstalledLanguagesPerDomain) {
  installCatalogues({{"en", "default"}, {"es", "default"}, {"pt", "default"}, {"es", "ErgoReport"}});
  db->setConfigString("language/application", "PT");
  db->setConfigString("language/report", "fr");
  TFormLanguageConfig form;
  const auto showing = show(
      form,
      [&] {
        auto* app = child<QComboBox>(form, "cbAppLanguage");
        auto* report = child<QComboBox>(form, "cbReportLanguage");
        EXPECT_EQ(items(app), QStringList({"(predeterminado del sistema)", "en", "es", "pt"}));
        EXPECT_EQ(items(report), QStringList({"(predeterminado del sistema)", "es"}));
        EXPECT_EQ(app->currentIndex(), 3);
        EXPECT_EQ(report->currentIndex(), 0);
      },
      "btOK");
  EXPECT_EQ(showing.changes,
            (SettingsValues{{"Config/language/application", "pt"}, {"Config/language/report", ""}}));

  const auto cancelled = show(
      form,
      [&] {
        child<QComboBox>(form, "cbAppLanguage")->setCurrentIndex(0);
        child<QComboBox>(form, "cbReportLanguage")->setCurrentIndex(1);
      },
      "btCancel");
  EXPECT_TRUE(cancelled.changes.empty());
}

// With the program's catalogues, in English, the languages are named through
// "IsoToLanguageNames".
TEST_F(LanguageConfigTest, NamesLanguagesInTheCurrentLanguage) {
  i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
  i18n::setLanguage("en");
  TFormLanguageConfig form;
  EXPECT_EQ(items(child<QComboBox>(form, "cbAppLanguage")),
            QStringList({"(system default)", "English", "Spanish", "Italian", "Portuguese"}));
}

}  // namespace
