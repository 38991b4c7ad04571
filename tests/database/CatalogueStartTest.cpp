/*
 * Starts a database on a data folder that does not exist yet and compares two views of the result:
 * the bytes written to the catalogue files and the tables held in memory. The byte checks use
 * ISO-8859-1 escapes, while names in memory are compared as the source's own text. The last test
 * opens the folder twice and expects the second start to leave the files as they were and to load
 * equal tables.
 */
#include <gtest/gtest.h>

#include "DatabaseFixture.h"

namespace {

using FirstStart = DatabaseFixture;

const char* const declaration = "<?xml version='1.0' encoding='ISO-8859-1'?>";

TEST_F(FirstStart, WritesTheCataloguesWithTheirBuiltInContents) {
  TVclErgoDatabase& database = open();  // the data folder does not exist yet
  for (const char* name : {"STUDIES", "PATIENTS", "PROTOCOLS", "RISKFACTORS", "HEADINGS", "ACQTEMPLATES",
                           "COLORS", "DefaultReportOptions"})
    EXPECT_TRUE(std::filesystem::exists(path(name))) << name;
  // "AUXTABLES" is the exception: a first start does not create it, so a folder without it is
  // normal.
  EXPECT_FALSE(std::filesystem::exists(path("AUXTABLES")));
  EXPECT_TRUE(database.getNotes().empty());

  for (const char* name : {"PROTOCOLS", "RISKFACTORS", "ACQTEMPLATES", "COLORS"}) {
    const std::string text = read(name);
    // rfind with position 0 can match only at index 0, so this is a test for the prefix.
    EXPECT_EQ(text.rfind(declaration, 0), 0u) << name;
    // The built-in text holds tabs but no line feed, so the fragments searched for below must
    // spell out the tabs between elements.
    EXPECT_EQ(text.find('\n'), std::string::npos) << name;
    EXPECT_NE(text.find("version='1'"), std::string::npos) << name;
  }
  // The byte F3 is "ó" in ISO-8859-1; read() returns the bytes unconverted, so a UTF-8 "ó" would
  // not be found here.
  EXPECT_NE(
      read("RISKFACTORS").find("\t<riskFactor name='Hipertensi\xF3n'><state>-1</state><comment></comment>"),
      std::string::npos);
  EXPECT_NE(read("PROTOCOLS")
                .find("<protocol name='Bruce' type='TREADMILL' mode='STAGE' stageCount='9'>\t\t"
                      "<stage order='1'>\t\t\t<phase>REST</phase>\t\t\t<duration>300.0</duration>"
                      "\t\t\t<speed>0.0</speed>\t\t\t<incline>0.0</incline>\t\t</stage>"),
            std::string::npos);
  EXPECT_NE(read("PROTOCOLS").find("<comment>Post-infusi\xF3n</comment>"), std::string::npos);
  EXPECT_NE(read("COLORS").find("<colorBase name='Grid' value='12632256'></colorBase>"), std::string::npos);

  EXPECT_NE(read("STUDIES").find("<studyTable version=\"1\""), std::string::npos);
  EXPECT_NE(read("HEADINGS").find("<headingTable version=\"1\""), std::string::npos);
  EXPECT_NE(read("DefaultReportOptions").find("<ergoReport"), std::string::npos);
}

TEST_F(FirstStart, ReadsTheBuiltInTables) {
  TVclErgoDatabase& database = open();
  ASSERT_EQ(database.riskFactors.size(), 15u);
  EXPECT_EQ(database.riskFactors[0].name, "Hipertensión");
  EXPECT_EQ(database.riskFactors[12].name, "Cinecoronariografía");
  EXPECT_EQ(database.riskFactors[14].name, "Marcapasos");
  for (const RiskFactorData& row : database.riskFactors) EXPECT_EQ(row.state, -1);

  ASSERT_EQ(database.acqTemplates.size(), 2u);
  const AcqTemplateData& standard = database.acqTemplates[0];
  EXPECT_EQ(standard.name, "default");
  EXPECT_EQ(standard.ClearLead, (std::array<uint8_t, 13>{}));
  // Entries 0 to 5 are set in ShowLead_1 and 6 to 11 in ShowLead_2; entry 12 is set in neither.
  EXPECT_EQ(standard.ShowLead_1, (std::array<uint8_t, 13>{1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(standard.ShowLead_2, (std::array<uint8_t, 13>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(standard.UseMonitor2, 1);
  EXPECT_EQ(standard.Selected, 1);
  const AcqTemplateData& three = database.acqTemplates[1];
  EXPECT_EQ(three.name, "3 Channels");
  // ClearLead is the complement of ShowLead_1 here: entries 1, 7 and 10 are 0 in the one and 1 in
  // the other.
  EXPECT_EQ(three.ClearLead, (std::array<uint8_t, 13>{1, 0, 1, 1, 1, 1, 1, 0, 1, 1, 0, 1, 1}));
  EXPECT_EQ(three.ShowLead_1, (std::array<uint8_t, 13>{0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0}));
  EXPECT_EQ(three.UseMonitor2, 0);
  EXPECT_EQ(three.Selected, 0);
  EXPECT_EQ(database.firstAcqTemplateName(), "default");
  EXPECT_EQ(database.nextAcqTemplateName(), "3 Channels");
  EXPECT_EQ(database.nextAcqTemplateName(), std::nullopt);

  EXPECT_EQ(database.firstColorGroup(), "default");
  EXPECT_EQ(database.nextColorGroup(), std::nullopt);
  // Asking again past the end still gives nullopt; the walk does not wrap round to the first
  // group.
  EXPECT_EQ(database.nextColorGroup(), std::nullopt);
  const EcgColorData* group = database.findColorGroup("default");
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->selected);
  EXPECT_EQ(group->colorBase.size(), 10u);
  EXPECT_EQ(group->colorBase[1], "Background=16777215");
  EXPECT_EQ(group->colorPoint,
            (std::vector<std::string>{"PLabel=0", "QLabel=0", "RLabel=0", "SLabel=0", "TLabel=0"}));
  EXPECT_EQ(group->colorClass, (std::vector<std::string>{"Normal=0"}));
  EXPECT_EQ(database.findColorGroup("Default"), nullptr);

  EXPECT_TRUE(database.headings.empty());
  EXPECT_TRUE(database.planTable.empty());
  StudyRecord study;
  EXPECT_FALSE(database.firstStudy(study));
  PatientRecord patient;
  EXPECT_FALSE(database.firstPatient(patient));
}

TEST_F(FirstStart, ASecondStartReadsEverythingBackUnchanged) {
  TVclErgoDatabase& first = open();
  first.setDefaultReportOption("printLead(3)", "false");
  // Copies, not references: the second open() destroys the database that "first" refers to.
  const auto riskFactors = first.riskFactors;
  const auto acqTemplates = first.acqTemplates;
  const EcgColorData colors = *first.findColorGroup("default");
  std::map<std::string, std::string> files;
  for (const char* name :
       {"STUDIES", "PATIENTS", "PROTOCOLS", "RISKFACTORS", "HEADINGS", "ACQTEMPLATES", "COLORS"})
    files[name] = read(name);

  TVclErgoDatabase& second = open();
  for (const auto& [name, bytes] : files) EXPECT_EQ(read(name), bytes) << name;
  EXPECT_EQ(second.riskFactors, riskFactors);
  EXPECT_EQ(second.acqTemplates, acqTemplates);
  EXPECT_EQ(*second.findColorGroup("default"), colors);
  // The changed option comes back from the file, while its neighbour 4 still has the value "true"
  // that this test did not set.
  EXPECT_EQ(second.getDefaultReportOption("printLead(3)"), "false");
  EXPECT_EQ(second.getDefaultReportOption("printLead(4)"), "true");
  EXPECT_EQ(second.getDefaultReportOption("rhythmIndex"), "");
}

}  // namespace
