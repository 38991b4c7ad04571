/*
 * Checks the catalogues kept as XML in the data folder: reference lists, headings, acquisition
 * templates and colour groups. The tests either fill the public tables and save them, or write a
 * catalogue by hand before open() reads it, and then open the database again to see what was
 * really stored.
 */
#include <gtest/gtest.h>

#include "DatabaseFixture.h"

namespace {

using ReferenceCatalogues = DatabaseFixture;

TEST_F(ReferenceCatalogues, ReferenceListsRoundTrip) {
  TVclErgoDatabase& database = open();
  database.planTable = {"OSDE", "Swiss Médical"};
  database.doctorsTable = {"Dra. Peña"};
  database.commentsTable = {"", "sin cambios"};
  // This one save writes the doctors and comments too, as the reopened database shows.
  database.savePlanTable();
  TVclErgoDatabase& reopened = open();
  EXPECT_EQ(reopened.planTable, (std::vector<std::string>{"OSDE", "Swiss Médical"}));
  EXPECT_EQ(reopened.doctorsTable, (std::vector<std::string>{"Dra. Peña"}));
  EXPECT_TRUE(reopened.refersTable.empty());
  // An empty comment is an item of its own and keeps its place, unlike the empty list above.
  EXPECT_EQ(reopened.commentsTable, (std::vector<std::string>{"", "sin cambios"}));
}

// A plan counts only in a <Plan> element, while the doctors' table takes its items whatever the
// element is called, and a second <DoctorsTable> adds to the first.
TEST_F(ReferenceCatalogues, OnlyPlanItemsCountAsPlans) {
  write("AUXTABLES",
        "<AuxiliarTables version='1'><PlansTable><Doctors>no</Doctors><Plan>si</Plan></PlansTable>"
        "<DoctorsTable><Plan>Dr. A</Plan><x>Dr. B</x></DoctorsTable><DoctorsTable><Doctors>Dr. C</Doctors>"
        "</DoctorsTable></AuxiliarTables>");
  TVclErgoDatabase& database = open();
  EXPECT_EQ(database.planTable, (std::vector<std::string>{"si"}));
  EXPECT_EQ(database.doctorsTable, (std::vector<std::string>{"Dr. A", "Dr. B", "Dr. C"}));
}

TEST_F(ReferenceCatalogues, HeadingsRoundTrip) {
  TVclErgoDatabase& database = open();
  database.headings.push_back(
      {"Hospital Ñ", "Cardiología", "/img/logo.png", "", "true", "Tel. 1", "", "false"});
  database.headings.push_back({});
  database.saveHeadings();
  // Copied before open() is called again, so the comparison does not rest on the earlier database
  // object.
  const std::vector<HeadingData> saved = database.headings;
  EXPECT_EQ(open().headings, saved);
}

TEST_F(ReferenceCatalogues, TemplateFlagsAndShortLists) {
  write(
      "ACQTEMPLATES",
      "<acqTemplateTable version='1'><acqTemplate name='t'><ShowLead_1>1 1 0 1 1</ShowLead_1>"
      "<ShowLead_2>1 0 1 0 1 0 1 0 1 0 1 0 1 1 1</ShowLead_2><ClearLead>0.0 1.0 -1 abc</ClearLead>"
      "<UseMonitor2>0.0</UseMonitor2><Selected>-1</Selected></acqTemplate><acqTemplate/></acqTemplateTable>");
  TVclErgoDatabase& database = open();
  ASSERT_EQ(database.acqTemplates.size(), 2u);
  const AcqTemplateData& t = database.acqTemplates[0];
  // Five flags were given; the other eight are zero.
  EXPECT_EQ(t.ShowLead_1, (std::array<uint8_t, 13>{1, 1, 0, 1, 1}));
  // Fifteen flags were given; those after the thirteenth are dropped.
  EXPECT_EQ(t.ShowLead_2, (std::array<uint8_t, 13>{1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
  // A number other than zero counts as 1, so -1 gives 1, and text that is no number gives 0.
  EXPECT_EQ(t.ClearLead, (std::array<uint8_t, 13>{0, 1, 1, 0}));
  EXPECT_EQ(t.UseMonitor2, 0);
  EXPECT_EQ(t.Selected, 1);
  EXPECT_EQ(database.firstAcqTemplateName(), "t");
  // The second template has no name, so an empty name does not end the walk; only nullopt does.
  EXPECT_EQ(database.nextAcqTemplateName(), "");
  EXPECT_EQ(database.nextAcqTemplateName(), std::nullopt);

  database.saveAcqTemplates();
  const std::vector<AcqTemplateData> saved = database.acqTemplates;
  EXPECT_EQ(open().acqTemplates, saved);
  // Saving writes the full thirteen flags, zeros included, each followed by a space.
  EXPECT_NE(read("ACQTEMPLATES").find("<ShowLead_1>1 1 0 1 1 0 0 0 0 0 0 0 0 </ShowLead_1>"),
            std::string::npos);
}

TEST_F(ReferenceCatalogues, ColoursSaveChangesAndClearTheSelection) {
  write(
      "COLORS",
      "<ecgColorTable version='1'><colorGroup name='b' selected=''><colorClass name='V' value='255'/>"
      "<colorBase name='Signal' value='1'/><note/></colorGroup>"
      "<colorGroup name='a' selected='1'><colorPoint name='P' value='2'/></colorGroup>"
      "<colorGroup name='b' selected='yes'><colorBase name='Grid' value='3'/></colorGroup></ecgColorTable>");
  TVclErgoDatabase& database = open();
  EXPECT_EQ(database.firstColorGroup(), "a");
  EXPECT_EQ(database.nextColorGroup(), "b");
  EcgColorData* b = database.findColorGroup("b");
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->selected);
  // The later group "b" replaces the earlier one whole: "Signal=1" is gone, not merged, and
  // selected is "yes" instead of empty.
  EXPECT_EQ(b->colorBase, (std::vector<std::string>{"Grid=3"}));
  // Only "Grid=255" has both a name and a value; "bare" and "=5" are not there after the reload.
  b->colorBase = {"Grid=255", "bare", "=5"};
  b->colorClass = {"Normal=16711680"};
  database.saveColors();

  TVclErgoDatabase& reopened = open();
  EXPECT_TRUE(reopened.findColorGroup("a")->selected);  // "0" is a value all the same
  EXPECT_EQ(reopened.findColorGroup("b")->colorBase, (std::vector<std::string>{"Grid=255"}));
  EXPECT_EQ(reopened.findColorGroup("b")->colorClass, (std::vector<std::string>{"Normal=16711680"}));
  EXPECT_NE(read("COLORS").find("<colorGroup name=\"b\" selected=\"0\">"), std::string::npos);
  EXPECT_EQ(read("COLORS").find("selected=\"1\""), std::string::npos);
}

}  // namespace
