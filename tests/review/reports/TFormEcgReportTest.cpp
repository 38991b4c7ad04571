#include "TFormEcgReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EcgStripStart.h"
#include "ReportFixture.h"
#include "StripViewBase.h"
#include "TestApplication.h"
#include "TfrMemoView.h"
#include "Translation.h"

namespace {

class EcgReportTest : public ReportFixture {
 protected:
  EcgReportTest() { study->protocol->setType(2); }

  // A beat of the first lead with PR 160 ms, QRS 90 ms, QT 400 ms and a slope of 100
  // sample units per second.
  void addBeat(double time, double rr, bool valid = true) {
    TBeat beat(study->beatList->getCount(), study->signal);
    beat.time = time;
    beat.duration = 0.1;
    beat.valid = valid;
    beat.classId = valid ? 0 : -1;
    if (rr >= 0) beat.setGlobalValue(TBeat::rrInterval, rr);
    beat.setMeasure(0, TBeat::prInterval, 0.16);
    beat.setMeasure(0, TBeat::qrsWidth, 0.09);
    beat.setMeasure(0, TBeat::qtInterval, 0.4);
    beat.setMeasure(0, TBeat::stSlope, 100);
    study->beatList->addBeat(beat);
  }

  std::string value(const std::string& name) {
    std::string text = "<unchanged>";
    report.reportGetValue(name, text);
    return text;
  }

  TFormEcgReport report;
};

// The last 20 s of the 30-s recording: beats before it and invalid beats are left out; QTc
// averages only the beats with an RR; the slope prints in mm/s at 10 mm/mV.
TEST_F(EcgReportTest, MeasuresOfTheLastTwentySeconds) {
  addBeat(5.0, 0.64);         // before the window
  addBeat(11.0, 0.64);        // QTc 500 ms
  addBeat(12.0, 1.0);         // QTc 400 ms
  addBeat(13.0, 0.0);         // no RR: no QTc
  addBeat(14.0, 1.0, false);  // deleted
  report.setStudy(study);
  EXPECT_EQ(report.qtInterval.count, 3);
  EXPECT_EQ(report.qtcInterval.count, 2);
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"PR_INTERVAL", "Int.PR: 160 mSeg"},
      {"QRS_INTERVAL", "Int.QRS: 90 mSeg"},
      {"QT_INTERVAL", "Int.QT/QTc: 400 / 450 mSeg"},
      {"ST_SLOPE", "Pend.ST: 4.9 mm/s"},  // 100 × 5 mV / 1024 × 10
      {"SYS_BP_PER_STAGE", "PA: -"},
      {"DIA_BP_PER_STAGE", " / -"},
      {"ecgDescription", ""},
      {"REPORT_NAME", "Ondrelix ECG"},
      {"DATE", "<unchanged>"}};
  for (const auto& [name, text] : expected) EXPECT_EQ(value(name), text) << name;
}

// No measured beat: the "none" texts; user texts fill the patterns even then; pressures
// print bare numbers from the results.
TEST_F(EcgReportTest, UserTextsAndPressures) {
  report.setStudy(study);
  EXPECT_EQ(value("PR_INTERVAL"), "Int.PR: ---");
  EXPECT_EQ(value("QRS_INTERVAL"), "Int.QRS: ---");
  EXPECT_EQ(value("QT_INTERVAL"), "Int.QT/QTc: ---");
  EXPECT_EQ(value("ST_SLOPE"), "Pend. ST: ---");

  study->reportData->setUserData("PR_INTERVAL", "170");
  study->reportData->setUserData("QT_INTERVAL", "380/410");
  study->reportData->setUserData("ST_SLOPE", "1,5");
  study->reportData->setUserData("DIA_BP_PER_STAGE", "85");
  setValues("SYS_BP_PER_STAGE", {131.6});
  EXPECT_EQ(value("PR_INTERVAL"), "Int.PR: 170 mSeg");
  EXPECT_EQ(value("QT_INTERVAL"), "Int.QT/QTc: 380/410 mSeg");
  EXPECT_EQ(value("ST_SLOPE"), "Pend.ST: 1,5 mm/s");
  EXPECT_EQ(value("SYS_BP_PER_STAGE"), "132");
  EXPECT_EQ(value("DIA_BP_PER_STAGE"), " / 85");

  addEvent(3, 7, "Ritmo sinusal");
  EXPECT_EQ(value("ecgDescription"), "Ritmo sinusal");
}

// "HideECGMeasurement" in any case empties the six measures, user texts included.
TEST_F(EcgReportTest, HiddenMeasurements) {
  addBeat(15.0, 1.0);
  study->reportData->setUserData("PR_INTERVAL", "170");
  study->reportData->setOption("HideECGMeasurement", "TRUE");
  report.setStudy(study);
  for (const char* name :
       {"PR_INTERVAL", "QRS_INTERVAL", "QT_INTERVAL", "ST_SLOPE", "SYS_BP_PER_STAGE", "DIA_BP_PER_STAGE"})
    EXPECT_EQ(value(name), "") << name;
}

// The rhythm lead: a lead of the recording, else the first.
TEST_F(EcgReportTest, RhythmLead) {
  for (const auto& [option, lead] : std::vector<std::pair<const char*, int>>{
           {"5", 5}, {"12", 12}, {"13", 0}, {"16", 0}, {"-1", 0}, {"V2", 0}, {"", 0}}) {
    study->reportData->setOption("rhythmIndex", option);
    report.setStudy(study);
    EXPECT_EQ(report.rhythmIndex, lead) << option;
  }
}

}  // namespace

namespace {

class EcgReportPrepareTest : public ReportFixture {
 protected:
  EcgReportPrepareTest() {
    testApplication();
    i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
    study->protocol->setType(2);
    study->properties["patient/surname"] = "Pérez";
  }
  ~EcgReportPrepareTest() override { i18n::setLocaleFolder({}); }

  struct FixedStart : EcgStripStart {
    double getStripStartTime() const override { return 12.0; }
  };

  static std::vector<std::string> texts(const TfrPreparedPage& page) {
    std::vector<std::string> found;
    for (const auto& object : page.Objects)
      if (object->Typ == gtMemo)
        for (const auto& line : static_cast<const TfrMemoView&>(*object).Lines) found.push_back(line.Text);
    return found;
  }

  static const StripViewBase* view(const TfrPreparedPage& page, const std::string& name) {
    for (const auto& object : page.Objects)
      if (object->Name == name) return dynamic_cast<const StripViewBase*>(object.get());
    return nullptr;
  }
};

// Both pages with the card; the strips start where the shown strip starts, the rhythm strip
// centred on the 12-lead strip; one page without the card. English with "language/report".
TEST_F(EcgReportPrepareTest, PagesViewsAndLanguage) {
  db->setConfigString("language/report", "en");
  study->reportData->setOption("rhythmIndex", "1");
  FixedStart start;
  TFormEcgReport form;
  form.stripStart = &start;
  form.setStudy(study);
  form.prepare();
  const auto& pages = form.report.PreparedPages();
  ASSERT_EQ(pages.size(), 2u);
  const auto first = texts(*pages[0]);
  EXPECT_THAT(first, ::testing::Contains("Patient: José Pérez"));
  EXPECT_THAT(first, ::testing::Contains("PR int.: ---"));
  EXPECT_THAT(texts(*pages[1]), ::testing::Contains("Conclusion"));
  const StripViewBase* strip = view(*pages[0], "EcgStripGraphic");
  const StripViewBase* rhythm = view(*pages[0], "EcgReferenceGraphic");
  const StripViewBase* card = view(*pages[1], "EcgCardGraphic");
  ASSERT_TRUE(strip && rhythm && card);
  EXPECT_EQ(strip->stripStart, 12.0);
  EXPECT_EQ(strip->leadCount(), 13);
  EXPECT_NEAR(rhythm->stripStart + rhythm->stripLength / 2, strip->stripStart + strip->stripLength / 2, 1e-9);
  EXPECT_EQ(rhythm->leadNames, std::vector<std::string>{study->signal->getChannel(1)->getName()});
  EXPECT_EQ(card->leadCount(), 12);
  EXPECT_EQ(i18n::language(), "es");

  TFormEcgReport withoutCard;
  withoutCard.setStudy(study);
  withoutCard.report.DeletePage(TFormEcgReport::cardPage);
  withoutCard.prepare();
  EXPECT_EQ(withoutCard.report.PreparedPages().size(), 1u);
}

}  // namespace
