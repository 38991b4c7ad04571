/*
 * Checks how a text finds its translation through the current language, the text domain and the
 * locale folder, and how directives in a text are filled with values. Language, domain and folder
 * are state shared by the whole process. The fixture therefore writes its own small catalogues and
 * resets all three before each test, while LanguageSwitch changes language and domain for one
 * scope.
 */
#include "Translation.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "MoImage.h"

namespace {

// A locale folder with "en", "it" and "pt" for "default", "en" and "pt_BR" for "TypeLabels",
// a damaged "it" catalogue of "TypeLabels", and a stray file and an empty folder.
class TranslationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto catalogue = [&](const std::string& language, const std::string& domain,
                               const std::vector<MoEntry>& entries, bool bigEndian = false) {
      writeFile(locale / language / "LC_MESSAGES" / (domain + ".mo"), moImage(entries, bigEndian));
    };
    catalogue("en", "default", {{"Esfuerzo", "Exercise"}, {"Reposo", "Rest"}});
    // The one big-endian catalogue, so both byte orders are also read through the translation
    // layer.
    catalogue("it", "default", {{"Esfuerzo", "Sforzo"}}, true);
    catalogue("pt", "default", {{"Esfuerzo", "Esforço"}, {"Recuperación", "Recuperação"}});
    catalogue("en", "TypeLabels", {{"%N", "N"}, {"%U", "Q"}});
    catalogue("pt_BR", "TypeLabels", {{"%N", "N"}, {"%U", "D"}});
    // With one entry the texts start at 28 + 16 = 44, so 40 bytes end inside the translation
    // table.
    writeFile(locale / "it" / "LC_MESSAGES" / "TypeLabels.mo", moImage({{"%N", "N"}}, false).substr(0, 40));
    writeFile(locale / "README", "not a language");
    std::filesystem::create_directories(locale / "fr" / "LC_MESSAGES");
    i18n::setLocaleFolder(locale.path());
    // An empty language and an empty domain select the defaults, which the first test reads back
    // as "es" and "default".
    i18n::setLanguage("");
    i18n::setTextDomain("");
  }
  // Language and domain may stay as a test left them, since SetUp resets both.
  void TearDown() override { i18n::setLocaleFolder({}); }

  TempDir locale;
};

TEST_F(TranslationTest, TranslatesInTheCurrentLanguageAndDomain) {
  EXPECT_EQ(i18n::language(), "es");
  EXPECT_EQ(i18n::textDomain(), "default");
  EXPECT_EQ(i18n::_("Esfuerzo"), "Esfuerzo");
  // Each domain looks for its catalogue by itself: "pt_BR" has its own "TypeLabels" but takes
  // "default" from "pt", and "en_GB" takes both from "en". "EN" finds "en", while "PT_BR" reaches
  // "pt" but not the "pt_BR" labels. Without a usable catalogue the text comes back unchanged.
  const struct {
    const char* language;
    const char* exercise;
    const char* recovery;
    const char* unknown;
  } cases[] = {
      {"en", "Exercise", "Recuperación", "Q"},     {"it", "Sforzo", "Recuperación", "%U"},
      {"pt", "Esforço", "Recuperação", "%U"},      {"pt_BR", "Esforço", "Recuperação", "D"},
      {"en_GB", "Exercise", "Recuperación", "Q"},  {"EN", "Exercise", "Recuperación", "Q"},
      {"PT_BR", "Esforço", "Recuperação", "%U"},   {"fr", "Esfuerzo", "Recuperación", "%U"},
      {"../en", "Esfuerzo", "Recuperación", "%U"}, {"es", "Esfuerzo", "Recuperación", "%U"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    i18n::setLanguage(c.language);
    // The name is kept as it was given, even when no catalogue or only that of another name serves
    // it.
    EXPECT_EQ(i18n::language(), c.language);
    EXPECT_EQ(i18n::_("Esfuerzo"), c.exercise);
    EXPECT_EQ(i18n::_("Recuperación"), c.recovery);
    EXPECT_EQ(i18n::dgettext("TypeLabels", "%U"), c.unknown);
    // A text of one domain is never found in another.
    EXPECT_EQ(i18n::dgettext("TypeLabels", "Esfuerzo"), "Esfuerzo");
  }
  i18n::setLanguage("en");
  // From here _ looks in "TypeLabels", so "Esfuerzo" is found only by naming "default".
  i18n::setTextDomain("TypeLabels");
  EXPECT_EQ(i18n::_("%N"), "N");
  EXPECT_EQ(i18n::_("Esfuerzo"), "Esfuerzo");
  EXPECT_EQ(i18n::dgettext("default", "Esfuerzo"), "Exercise");
  EXPECT_EQ(i18n::dgettext("../en/LC_MESSAGES/default", "Esfuerzo"), "Esfuerzo");
}

TEST_F(TranslationTest, DamagedCatalogueLeavesTextsUntranslated) {
  i18n::setLanguage("it");
  EXPECT_EQ(i18n::dgettext("TypeLabels", "%N"), "%N");
  // Four bytes hold just the magic number and no header. The file is refused, but the language's
  // other domains still translate.
  writeFile(locale / "en" / "LC_MESSAGES" / "ErgoReport.mo", "\xde\x12\x04\x95");
  i18n::setLanguage("en");
  EXPECT_EQ(i18n::dgettext("ErgoReport", "Esfuerzo"), "Esfuerzo");
  EXPECT_EQ(i18n::_("Esfuerzo"), "Exercise");
}

TEST_F(TranslationTest, LanguageSwitchRestoresOnEveryExit) {
  i18n::setLanguage("pt");
  {
    const i18n::LanguageSwitch report("en", "TypeLabels");
    EXPECT_EQ(i18n::language(), "en");
    EXPECT_EQ(i18n::_("%N"), "N");
    {
      // Ends at the inner brace and gives back the outer switch's language and domain, not those
      // from before both.
      const i18n::LanguageSwitch inner("it", "default");
      EXPECT_EQ(i18n::_("Esfuerzo"), "Sforzo");
    }
    EXPECT_EQ(i18n::language(), "en");
    EXPECT_EQ(i18n::textDomain(), "TypeLabels");
  }
  EXPECT_EQ(i18n::language(), "pt");
  EXPECT_EQ(i18n::textDomain(), "default");
  // The exception destroys the switch while it unwinds the block, so "pt" and "default" must be
  // back afterwards.
  EXPECT_THROW(
      {
        const i18n::LanguageSwitch report("en", "ErgoReport");
        throw std::runtime_error("report failed");
      },
      std::runtime_error);
  EXPECT_EQ(i18n::language(), "pt");
  EXPECT_EQ(i18n::textDomain(), "default");
  EXPECT_EQ(i18n::_("Esfuerzo"), "Esforço");
}

TEST_F(TranslationTest, ListsInstalledLanguagesPerDomain) {
  using Languages = std::vector<std::string>;
  EXPECT_EQ(i18n::installedLanguages("default"), (Languages{"en", "it", "pt"}));
  // "it" is listed although its catalogue is damaged, so a listed language may still leave texts
  // untranslated. The stray file and the empty "fr" folder are not listed.
  EXPECT_EQ(i18n::installedLanguages("TypeLabels"), (Languages{"en", "it", "pt_BR"}));
  EXPECT_EQ(i18n::installedLanguages("ErgoReport"), Languages{});
  EXPECT_EQ(i18n::installedLanguages("../en/LC_MESSAGES/default"), Languages{});
  i18n::setLocaleFolder(locale / "missing");
  // A folder that does not exist gives an empty list and no exception.
  EXPECT_EQ(i18n::installedLanguages("default"), Languages{});
}

TEST(Substitute, FillsDirectivesInOrderOrByNumberAndNothingBeyond) {
  // A directive without a number takes the next value, and "%%" gives a percent sign without using
  // one up. "%2$s %1$i" with "2" and "Exercise" becomes "Exercise 2". Directives with no value
  // left, a number outside the list or another letter stay as written.
  const struct {
    const char* pattern;
    std::initializer_list<std::string_view> values;
    const char* text;
  } cases[] = {
      {"Fin de etapa %iº ", {"2"}, "Fin de etapa 2º "},
      {"Error del puerto %s : %s", {"COM1", "busy"}, "Error del puerto COM1 : busy"},
      {"%d%% de %s", {"50", "100"}, "50% de 100"},
      {"%s y %s", {"uno"}, "uno y %s"},
      {"%n %x %.2f %", {"uno"}, "%n %x %.2f %"},
      {"%2$s %1$i", {"2", "Exercise"}, "Exercise 2"},
      {"%3$s %0$s %1$x %1$ %12$s %1", {"a", "b"}, "%3$s %0$s %1$x %1$ %12$s %1"},
      {"", {"uno"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(i18n::substitute(c.pattern, c.values), c.text) << c.pattern;
}

TEST_F(TranslationTest, DefaultLocaleFolderIsBesideTheProgram) {
  // An empty folder selects the default one.
  i18n::setLocaleFolder({});
  // On Linux this link leads to the running program, so the expected folder does not depend on the
  // working directory.
  const auto program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(i18n::localeFolder(), program.parent_path() / "locale");
}

}  // namespace
