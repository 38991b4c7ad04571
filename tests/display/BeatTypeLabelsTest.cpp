/*
 * Writes small gettext catalogues into a temporary locale folder and checks which beat labels the
 * program takes from them. Each test writes its catalogues first and then sets the language, so
 * the lookup finds the files in place. The cases cover the separate TypeLabels domain, label sets
 * that are refused as a whole, and the start-up step that stores the labels in
 * TBeatClassification. Folder and language are process-wide, so the fixture saves and restores
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "BeatTypeLabels.h"
#include "StartupLabels.h"
#include "TempDir.h"
#include "Translation.h"

namespace {

// A .mo catalogue of the given (id, translation) pairs, sorted by id.
void writeCatalogue(const std::filesystem::path& path,
                    std::vector<std::pair<std::string, std::string>> entries) {
  // Lookup in a .mo file is a binary search, so the ids must be in order.
  std::sort(entries.begin(), entries.end());
  std::string header, texts;
  // Appends the value as four bytes, lowest first, whatever the machine's byte order.
  const auto put = [&](std::uint32_t value) {
    for (int i = 0; i < 4; ++i) header += char(value >> (8 * i) & 0xFF);
  };
  const auto count = std::uint32_t(entries.size());
  // The texts follow a 28-byte header and two tables of 8 bytes per entry. With five entries they
  // start at 28 + 80 = 108.
  const std::uint32_t first = 28 + 16 * count;
  // Magic number, revision, entry count, offsets of the id and translation tables, then size and
  // offset of the hash table. Size 0 means there is none.
  for (const std::uint32_t v : {0x950412deu, 0u, count, 28u, 28 + 8 * count, 0u, first}) put(v);
  for (const bool original : {true, false})
    for (const auto& [id, translation] : entries) {
      const std::string& text = original ? id : translation;
      // The length leaves out the closing zero byte, and the offset must be taken before the text
      // is appended.
      put(std::uint32_t(text.size()));
      put(first + std::uint32_t(texts.size()));
      texts += text + '\0';
    }
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream closes at the end of the statement, so the file is complete on return.
  std::ofstream(path, std::ios::binary) << header << texts;
}

// Translations in a temporary locale folder, the process's language and folder restored after.
class BeatTypeLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useStartupLabels();
    saved = i18n::localeFolder();
    savedLanguage = i18n::language();
    i18n::setLocaleFolder(locale.path());
  }
  void TearDown() override {
    i18n::setLocaleFolder(saved);
    i18n::setLanguage(savedLanguage);
  }
  void typeLabels(const std::string& language, std::vector<std::pair<std::string, std::string>> entries) {
    writeCatalogue(locale / language / "LC_MESSAGES" / "TypeLabels.mo", std::move(entries));
  }

  TempDir locale;
  std::filesystem::path saved;
  std::string savedLanguage;
};

TEST_F(BeatTypeLabelsTest, LabelsComeFromTheTypeLabelsDomain) {
  typeLabels("en", {{"%N", "N"}, {"%V", "V"}, {"%F", "F"}, {"%S", "S"}, {"%U", "Q"}});
  // The same id in another domain: a lookup there would return this text.
  writeCatalogue(locale / "en" / "LC_MESSAGES" / "default.mo", {{"%F", "wrong domain"}});
  i18n::setLanguage("en");
  EXPECT_EQ(beatTypeLabel(2), "F");
  EXPECT_EQ(beatTypeLabel(4), "Q");
  // Codes run from 0 to 4; 5 and the largest unsigned value give an empty label.
  EXPECT_EQ(beatTypeLabel(5), "");
  EXPECT_EQ(beatTypeLabel(static_cast<unsigned>(-1)), "");
  i18n::setLanguage("it");  // no catalogue: the message ids
  const char* ids[] = {"%N", "%V", "%F", "%S", "%U"};
  for (unsigned code = 0; code < 5; ++code) EXPECT_EQ(beatTypeLabel(code), ids[code]);
}

TEST_F(BeatTypeLabelsTest, LabelsTheVocabularyRefusesFallBackToTheMessageIds) {
  const BasicTypeLabels ids = {"%N", "%V", "%F", "%S", "%U"};
  const BasicTypeLabels good = {"N", "V", "F", "S", "Q"};
  struct Case {
    BasicTypeLabels labels;
    bool usable;
  };
  // One bad label rejects all five: "n" equals "N" without regard to case, an empty label is
  // refused, and 63 characters are allowed but 64 are not.
  for (const Case& c :
       {Case{good, true}, Case{{"N", "V", "F", "S", "n"}, false}, Case{{"N", "N", "F", "S", "Q"}, false},
        Case{{"N", "V", "", "S", "Q"}, false}, Case{{"N", "V", "F", std::string(64, 'S'), "Q"}, false},
        Case{{"N", "V", "F", std::string(63, 'S'), "Q"}, true}})
    EXPECT_EQ(usableBasicTypeLabels(c.labels), c.usable ? c.labels : ids) << c.labels[4];
}

TEST_F(BeatTypeLabelsTest, StartupWithTwoTypesTranslatedAlikeGoesOnWithTheIds) {
  const RestoreStartupTexts restore;
  // N and V translate alike, so the valid F, S and O are given up too.
  typeLabels("pt", {{"%N", "X"}, {"%V", "X"}, {"%F", "F"}, {"%S", "S"}, {"%U", "O"}});
  i18n::setLanguage("pt");
  ASSERT_NO_THROW(setStartupLabels());
  const char* ids[] = {"%N", "%V", "%F", "%S", "%U"};
  for (int code = 0; code < 5; ++code) EXPECT_EQ(*TBeatClassification::getBasicTypeLabel(code), ids[code]);
  EXPECT_EQ(TBeatClassification::rrPrematureLabel, "RR prematuro");
  ASSERT_NO_THROW(setStartupLabels());  // again: every code holds its label already
}

TEST_F(BeatTypeLabelsTest, StartupSetsTheTranslatedLabels) {
  const RestoreStartupTexts restore;
  typeLabels("en", {{"%N", "N"}, {"%V", "V"}, {"%F", "F"}, {"%S", "S"}, {"%U", "Q"}});
  // The RR text comes from the default domain, unlike the type labels.
  writeCatalogue(locale / "en" / "LC_MESSAGES" / "default.mo", {{"RR normal", "Normal RR"}});
  i18n::setLanguage("en");
  setStartupLabels();
  EXPECT_EQ(*TBeatClassification::getBasicTypeLabel(4), "Q");
  EXPECT_EQ(TBeatClassification::rrNormalLabel, "Normal RR");
}

}  // namespace
