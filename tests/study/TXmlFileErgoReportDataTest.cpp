/*
 * Checks the store of report options and user texts against its XML file. Constructing with true
 * writes an empty root at once; with false it reads the file, or starts empty without creating
 * one. An option lookup takes the stored value first and falls back to a built-in default, whereas
 * user texts have no default. Saved bytes are compared with a golden file, and reading that file
 * and saving it again must reproduce it.
 */
#include "TXmlFileErgoReportData.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ErgoError.h"
#include "StudyFiles.h"
#include "TempDir.h"

// Golden files in data/ are kept by hand: a change to the bytes written is a change of
// the file format, and the golden file is then edited deliberately along with it.

namespace {

TEST(TXmlFileErgoReportData, NewDocumentWritesAnEmptyRoot) {
  TempDir dir;
  std::string path = (dir / "1.report").string();
  TXmlFileErgoReportData data(path, true);
  EXPECT_EQ(fileBytes(path), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<ergoReport />\n");
}

TEST(TXmlFileErgoReportData, AbsentOptionsReadAsTheirBuiltInDefaults) {
  TempDir dir;
  TXmlFileErgoReportData data((dir / "1.report").string(), false);
  EXPECT_FALSE(std::filesystem::exists(dir / "1.report"));
  // The last four keys have no default and give an empty string: lead 16 is past the last one, and
  // hideECGMeasurement differs from the known key only in its first letter, so case matters.
  const struct {
    const char* key;
    const char* value;
  } cases[] = {{"printProtocolTable", "true"},
               {"printCompleteEvent", "false"},
               {"fullDisclosureStartTime", "00:00"},
               {"fullDisclosureMinutesPerPage", "5"},
               {"fullDisclosureHeightFactor", "2.5"},
               {"HideECGMeasurement", "false"},
               {"printLead(3)", "true"},
               {"printLead(15)", "true"},
               {"printLead(16)", ""},
               {"printTwoColumns", ""},
               {"rhythmIndex", ""},
               {"hideECGMeasurement", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(data.getOption(c.key), c.value);
    EXPECT_EQ(data.getDefaultOption(c.key), c.value);
  }
  // These checks pin the number and order of the keys, so adding or moving one means updating
  // them. Each listed key also needs a non-empty default.
  ASSERT_EQ(reportOptionKeys.size(), 31u);
  EXPECT_STREQ(reportOptionKeys.front(), "printProtocolTable");
  EXPECT_STREQ(reportOptionKeys[14], "HideECGMeasurement");
  EXPECT_STREQ(reportOptionKeys.back(), "printLead(15)");
  for (const char* key : reportOptionKeys) EXPECT_NE(data.getDefaultOption(key), "") << key;
}

TEST(TXmlFileErgoReportData, StoredOptionsAndUserTextsWinOverDefaults) {
  TempDir dir;
  TXmlFileErgoReportData data((dir / "1.report").string(), true);
  data.setOption("printLead(3)", "false");
  // Being stored is what counts, not having content: this empty value must hide the default of
  // "5".
  data.setOption("fullDisclosureMinutesPerPage", "");
  EXPECT_EQ(data.getOption("printLead(3)"), "false");
  EXPECT_EQ(data.getOption("fullDisclosureMinutesPerPage"), "");
  EXPECT_EQ(data.getDefaultOption("printLead(3)"), "true");

  // An absent text also reads as an empty string, so hasUserData() is the way to tell absent from
  // empty.
  EXPECT_FALSE(data.hasUserData("MAX_BPM"));
  EXPECT_EQ(data.getUserData("MAX_BPM"), "");
  data.setUserData("MAX_BPM", "150");
  data.setUserData("MAX_BPM", "152");
  EXPECT_TRUE(data.hasUserData("MAX_BPM"));
  EXPECT_EQ(data.getUserData("MAX_BPM"), "152");
  // MAX_METS was never set, so erasing it must do nothing and leave MAX_BPM for the next call.
  data.eraseUserData("MAX_METS");
  data.eraseUserData("MAX_BPM");
  EXPECT_FALSE(data.hasUserData("MAX_BPM"));
}

TEST(TXmlFileErgoReportData, WritesTheGoldenDocumentAndReadsItBack) {
  TempDir dir;
  std::string path = (dir / "1.report").string();
  {
    TXmlFileErgoReportData data(path, true);
    // The keys are set out of sequence on purpose to the golden comparison, which fixes the order
    // of the written elements as well as their content.
    data.setOption("printLead(2)", "false");
    data.setOption("printTwoColumns", "");
    data.setOption("printLead(10)", "false");
    data.setOption("fullDisclosureEndTime", "12:30");
    data.setOption("HideECGMeasurement", "true");
    data.setUserData("PR_INTERVAL", "Prolongado <0,2 s> & año");
    data.setUserData("MAX_BPM", "152");
    data.save();
    EXPECT_EQ(fileBytes(path), fileBytes(fixture("saved.report")));
  }
  TXmlFileErgoReportData reread(fixture("saved.report"), false);
  EXPECT_EQ(reread.getUserData("PR_INTERVAL"), "Prolongado <0,2 s> & año");
  EXPECT_EQ(reread.getOption("printLead(10)"), "false");
  // Lead 1 was never stored, so its value comes from the defaults even after reading a file that
  // holds other leads.
  EXPECT_EQ(reread.getOption("printLead(1)"), "true");
  EXPECT_EQ(reread.getOption("printTwoColumns"), "");

  std::string copy = (dir / "2.report").string();
  std::filesystem::copy_file(fixture("saved.report"), copy);
  TXmlFileErgoReportData roundTrip(copy, false);
  // Saving writes to the path given at construction, hence the copy: on the fixture itself it
  // would overwrite the golden file.
  roundTrip.save();
  EXPECT_EQ(fileBytes(copy), fileBytes(fixture("saved.report")));
}

TEST(TXmlFileErgoReportData, ReaderTakesTheRootsKeyedChildrenOnly) {
  TXmlFileErgoReportData data(fixture("options.report"), false);
  EXPECT_EQ(data.getOption("printLead(3)"), "true & más");  // the later element wins
  EXPECT_EQ(data.getOption("printLead(4)"), "true");        // other tags are ignored
  EXPECT_EQ(data.getOption("printLead(5)"), "true");        // deeper elements are not looked at
  // This key has no default, so the 3 can only come from the file: the reader keeps keys outside
  // the built-in list.
  EXPECT_EQ(data.getOption("rhythmIndex"), "3");
  EXPECT_EQ(data.getOption(""), "");
  EXPECT_EQ(data.getUserData("MAX_BPM"), "152");  // all the text below the element
  EXPECT_TRUE(data.hasUserData("blank"));
  // A text of one space must survive reading, neither trimmed nor taken as absent.
  EXPECT_EQ(data.getUserData("blank"), " ");
}

TEST(TXmlFileErgoReportData, FailuresReachTheCaller) {
  TempDir dir;
  std::string path = (dir / "1.report").string();
  std::ofstream(path) << "<ergoReport><option key=\"a\">";
  EXPECT_THROW(TXmlFileErgoReportData(path, false), ErgoError);
  // With true the constructor itself writes the file, so a missing folder throws here, before any
  // save().
  EXPECT_THROW(TXmlFileErgoReportData((dir / "missing" / "1.report").string(), true), ErgoError);
}

}  // namespace
