// The program's catalogues as msgfmt compiled them from po/, read through the layer.
#include <gtest/gtest.h>
#include <strings.h>

#include "Translation.h"

namespace {

// Points the translation layer at the locale folder that the build names, and afterwards clears
// language and folder, so that later tests do not read these catalogues.
class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override { i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR); }
  void TearDown() override {
    i18n::setLanguage("");
    i18n::setLocaleFolder({});
  }
};

TEST_F(CatalogueTest, EveryDomainIsInstalledInTheFourLanguages) {
  // The whole list is compared, so a further language or another order fails as well as a lacking
  // one.
  const std::vector<std::string> all{"en", "es", "it", "pt"};
  for (const char* domain : {"default", "TypeLabels", "ErgoReport", "IsoToLanguageNames"})
    EXPECT_EQ(i18n::installedLanguages(domain), all) << domain;
}

TEST_F(CatalogueTest, TranslatesTextsAndLabelsPerLanguage) {
  const struct {
    const char* language;
    const char* exercise;
    const char* fusion;
    const char* portuguese;
  } cases[] = {
      {"es", "Esfuerzo", "Fusión", "Portugués"},
      {"en", "Exercise", "Fusion", "Portuguese"},
      {"it", "Sforzo", "Fusione", "Portoghese"},
      {"pt", "Esforço", "Fusão", "Português"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    // Needs a name: an unnamed temporary would end, and restore the former language, before the
    // checks below.
    const i18n::LanguageSwitch language(c.language, "default");
    EXPECT_EQ(i18n::_("Esfuerzo"), c.exercise);
    // This call names its own domain but takes its language from the switch above.
    EXPECT_EQ(i18n::dgettext("TypeLabels", "%F"), c.fusion);
    EXPECT_EQ(i18n::dgettext("IsoToLanguageNames", "pt"), c.portuguese);
  }
}

// The beat-class vocabulary refuses an empty label and two equal ones without regard to case.
TEST_F(CatalogueTest, BasicTypeLabelsAreDistinctInEveryLanguage) {
  for (const auto& language : i18n::installedLanguages("TypeLabels")) {
    const i18n::LanguageSwitch use(language, "TypeLabels");
    std::vector<std::string> labels;
    for (const char* id : {"%N", "%V", "%F", "%S", "%U"}) {
      labels.push_back(i18n::_(id));
      // A text without a translation comes back as it went in, so a label equal to its id means
      // that the entry is lacking.
      EXPECT_NE(labels.back(), id) << language;
    }
    // The inner loop starts after i, so each pair is compared once and no label with itself.
    for (std::size_t i = 0; i < labels.size(); ++i)
      for (std::size_t j = i + 1; j < labels.size(); ++j)
        EXPECT_NE(strcasecmp(labels[i].c_str(), labels[j].c_str()), 0) << language << ' ' << labels[i];
  }
}

}  // namespace
