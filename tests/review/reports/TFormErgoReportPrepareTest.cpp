/*
 * Prepares complete ergometry reports from a small three-stage study and checks what lands on each
 * page. The fixture fills a shared study, each test adds events, options or settings to it, and
 * prepare() then runs a new form and flattens the result into plain strings and view names.
 * Because the study outlives each form, options set in one step still hold for later preparations
 * in the same test. The last two tests skip preparation: one measures a band after setupBands(),
 * the other calls the rectangle callback directly on single objects.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

#include "ErgoError.h"
#include "ReportFixture.h"
#include "TFormErgoReport.h"
#include "TTrend.h"
#include "TestApplication.h"
#include "TfrMemoView.h"
#include "TfrObjectRegistry.h"
#include "TfrPictureView.h"
#include "TfrRichView.h"
#include "TfrSingleBeatView.h"
#include "TfrTrendView.h"
#include "Translation.h"
#include "TrendSeries.h"

namespace {

// Locale folder and language are process-wide, so the constructor sets the folder and the
// destructor resets both; otherwise a language chosen in one test would leak into the next.
class ErgoReportPrepareTest : public ReportFixture {
 protected:
  ErgoReportPrepareTest() {
    testApplication();
    i18n::setLocaleFolder(ONDRELIX_LOCALE_DIR);
    // One stage per phase (0 rest, 1 exercise, 2 recovery), ten seconds each, so stage 1 covers
    // seconds 0 to 10 of the recording.
    setStages({{0, 10}, {1, 10}, {2, 10}});
    setValues("STLEVEL_PER_STAGE(0)", {-1.04, 0.5, 0.25});
  }
  ~ErgoReportPrepareTest() override {
    i18n::setLanguage({});
    i18n::setLocaleFolder({});
  }

  // The texts of each prepared page, memo lines joined by '|', and the names of its views.
  struct Page {
    std::vector<std::string> texts;
    // A multiset, because the same view name can repeat on a page, as the averaged beats do, and
    // tests count the copies.
    std::multiset<std::string> views;
    // Matches inside a single memo; text split over two memos is not found.
    bool has(const std::string& text) const {
      return std::any_of(texts.begin(), texts.end(),
                         [&](const std::string& t) { return t.find(text) != std::string::npos; });
    }
  };

  // Builds a new form on every call, so options changed since the last call take effect. The pages
  // are copied into strings because the prepared objects belong to the form, which is destroyed on
  // return.
  std::vector<Page> prepare() {
    TFormErgoReport form;
    form.prepare(study);
    std::vector<Page> pages;
    for (const auto& prepared : form.activeReport->PreparedPages()) {
      Page page;
      for (const auto& object : prepared->Objects) {
        // Typ decides the cast below: the view may be treated as a memo only when it says gtMemo.
        if (object->Typ == gtMemo) {
          std::string text;
          // Lines "FC" and "(lpm)" become "FC|(lpm)". The separator depends on the text gathered
          // so far, so leading empty lines leave no mark.
          for (const auto& line : static_cast<const TfrMemoView&>(*object).Lines)
            text += (text.empty() ? "" : "|") + line.Text;
          page.texts.push_back(text);
        } else if (object->Typ == gtAddIn && !object->Name.empty()) {
          page.views.insert(object->Name);
        }
      }
      pages.push_back(std::move(page));
    }
    return pages;
  }

  void setOptions(std::initializer_list<const char*> keys, const char* value) {
    for (const char* key : keys) study->reportData->setOption(key, value);
  }
};

// Every page the default options print, with what it shows.
TEST_F(ErgoReportPrepareTest, DefaultReport) {
  addEvent(5, 4, "Extrasístole ventricular");
  study->properties["patient/name"] = "Ana";
  setValues("BPM_PER_STAGE", {70, 90, 80});
  // The point at 5 s lies in the first stage. Without a trend point there, that stage's stored
  // -1.04 would print "-" instead of "-1.0".
  dynamic_cast<TTrend&>(*study->resultSet->getResult("STLEVEL_TREND(0)")).add(5, -1.0);
  const auto pages = prepare();
  // Stops the test here if pages are missing, since the fixed indexes below reach page 4 and the
  // last page must come after it.
  ASSERT_GE(pages.size(), 6u);
  EXPECT_TRUE(pages[0].has("Ana"));
  EXPECT_TRUE(pages[0].has("Resultados"));
  EXPECT_TRUE(pages[0].has("Protocolo: Bruce"));
  EXPECT_TRUE(pages[1].has("1º Reposo"));
  EXPECT_TRUE(pages[1].has("1º Recuperación"));
  EXPECT_TRUE(pages[1].has("FC|(lpm)"));
  EXPECT_TRUE(pages[1].has("-1.0"));
  EXPECT_EQ(pages[1].views, (std::multiset<std::string>{"BPMTrendGraphic", "BPTrendGraphic",
                                                        "METSTrendGraphic", "DPTrendGraphic"}));
  EXPECT_EQ(pages[2].views.size(), 12u);  // CM5 off: twelve ST trends
  EXPECT_EQ(pages[2].views.count("STTrendGraphic11"), 1u);
  EXPECT_EQ(pages[3].views.count("STSlopeTrendGraphic0"), 1u);
  const Page& events = pages.back();
  EXPECT_TRUE(events.has("Extrasístole ventricular"));
  EXPECT_TRUE(events.has("Filtro: rechazo de 50 Hz, corrección de línea de base"));
  EXPECT_EQ(events.views.count("EventStripGraphic"), 1u);
  // Averaged beats: twelve leads by three stages over the pages between.
  std::size_t cells = 0;
  // Pages 0 to 3 hold the summary, tables and ST trends, and the last one the events. Writing i +
  // 1 < size() leaves that last page out without subtracting from an unsigned size.
  for (std::size_t i = 4; i + 1 < pages.size(); ++i) cells += pages[i].views.count("BeatAverageGraphic");
  EXPECT_EQ(cells, 36u);
  EXPECT_TRUE(pages[4].has("25 mm/seg - 10 mm/mV"));
}

// Each option that removes a page or a table removes it; the summary and event pages stay.
TEST_F(ErgoReportPrepareTest, OptionsRemovePagesAndTables) {
  // With both ST trend pages and the averaged beats off, the summary, the tables page and the
  // event page remain.
  setOptions({"printSTLevelGraphic", "printSTSlopeGraphic", "printAveragedBeats"}, "false");
  auto pages = prepare();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(pages[1].has("Nivel ST promedio (mm.)"));
  EXPECT_TRUE(pages[1].has("Veloc.|(km/h)"));

  // Adds to the three options already off. The second page survives because the ST slope table is
  // still on it.
  setOptions({"printProtocolTable", "printSTLevelTable", "printProtocolGraphic"}, "false");
  pages = prepare();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_FALSE(pages[1].has("Nivel ST promedio (mm.)"));
  EXPECT_FALSE(pages[1].has("Veloc."));
  EXPECT_TRUE(pages[1].has("Pendiente ST promedio (mm/seg.)"));
  EXPECT_TRUE(pages[1].views.empty());

  // Removes the last thing on the second page, so the page itself goes and two remain.
  setOptions({"printSTSlopeTable"}, "false");
  EXPECT_EQ(prepare().size(), 2u);

  study->reportData->setOption("printFullDisclosure", "true");
  pages = prepare();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_TRUE(pages[2].has("ECG comprimido \"full disclosure\" ( I )  -  00:00 hs."));
  EXPECT_EQ(pages[2].views.count("FullDisclosureGraphic"), 1u);
}

// "language/report" = "en": template and values in English; the application's language and
// domain come back afterwards, also when preparation fails.
TEST_F(ErgoReportPrepareTest, EnglishReportRestoresTheLanguage) {
  db->setConfigString("language/report", "en");
  study->riskFactors = {{"Tabaquismo", 0, ""}};
  study->properties["patient/gender"] = "Femenino";
  // Italian differs from the report's English and from the stored Spanish texts, so a reset to
  // some default instead of a true restore would show.
  i18n::setLanguage("it");
  const auto pages = prepare();
  EXPECT_TRUE(pages[0].has("Results"));
  EXPECT_TRUE(pages[0].has("Female"));
  EXPECT_TRUE(pages[0].has("Smoking"));
  EXPECT_TRUE(pages[0].has("Yes"));
  EXPECT_TRUE(pages[1].has("Rest 1"));
  EXPECT_FALSE(pages[0].has("Resultados"));
  EXPECT_EQ(i18n::language(), "it");
  EXPECT_EQ(i18n::textDomain(), "default");

  TFormErgoReport failing;
  // Replacing the value callback makes preparation throw midway, while the report's language is in
  // force. The error must still reach the caller.
  failing.activeReport->OnGetValue = [](const std::string&, std::string&) { throw ErgoError("sin datos"); };
  EXPECT_THROW(failing.prepare(study), ErgoError);
  EXPECT_EQ(i18n::language(), "it");
  EXPECT_EQ(i18n::textDomain(), "default");
}

// A stage end's strip title stored in any report language prints in the report's language,
// a bare phase word too; any other title prints as stored.
TEST_F(ErgoReportPrepareTest, StageEndTitlesPrintInTheReportLanguage) {
  struct Title {
    const char* stored;
    const char* english;
    const char* spanish;
  };
  // The number comes from the title itself: stage 12 is printed although the study has three
  // stages. A missing number or extra words after the phase leave the title as stored.
  const Title titles[] = {
      {"Fin de etapa 1º Reposo", "End of stage 1: Rest", "Fin de etapa 1º Reposo"},
      {"Fine stadio 2: Sforzo", "End of stage 2: Exercise", "Fin de etapa 2º Esfuerzo"},
      {"Fim do estágio 12º Recuperação", "End of stage 12: Recovery", "Fin de etapa 12º Recuperación"},
      {"End of stage 3: Exercise", "End of stage 3: Exercise", "Fin de etapa 3º Esfuerzo"},
      {"Recuperación", "Recovery", "Recuperación"},
      {"Fin de etapa 1º Reposo prolongado", "Fin de etapa 1º Reposo prolongado",
       "Fin de etapa 1º Reposo prolongado"},
      {"Fin de etapa º Reposo", "Fin de etapa º Reposo", "Fin de etapa º Reposo"},
      {"Extrasístole ventricular", "Extrasístole ventricular", "Extrasístole ventricular"}};
  // One-second events starting two seconds apart, so they do not overlap and follow the table's
  // order.
  for (const Title& title : titles) addEvent(2.0 * study->eventList->getCount(), 1, title.stored);
  for (const char* language : {"en", "es"}) {
    SCOPED_TRACE(language);
    db->setConfigString("language/report", language);
    std::vector<std::string> printed;
    // Collects a title in any of its three forms, so one printed in the wrong language is caught
    // by the comparison rather than silently dropped. Comparing vectors also checks order and that
    // each title prints once.
    for (const Page& page : prepare())
      for (const std::string& text : page.texts)
        for (const Title& title : titles)
          if (text == title.english || text == title.spanish || text == title.stored) printed.push_back(text);
    std::vector<std::string> expected;
    for (const Title& title : titles)
      expected.push_back(std::string(language) == "en" ? title.english : title.spanish);
    EXPECT_EQ(printed, expected);
  }
}

// Leads: no lead chosen gives a whole page per strip; 6 of 12 a half; two columns a third.
TEST_F(ErgoReportPrepareTest, EventStripShare) {
  // Reads the options afresh through a new form and stops after the band setup, as the strip
  // height is settled there.
  const auto stripHeight = [this] {
    TFormErgoReport form;
    form.setStudy(study);
    form.setupBands();
    return form.activeReport->FindBand("DatosMaestros5")->dy;
  };
  const int whole = stripHeight();
  // Thirteen options, since CM5 is a channel too, at index 12.
  for (int i = 0; i < 13; ++i) study->reportData->setOption("printLead(" + std::to_string(i) + ")", "false");
  EXPECT_EQ(stripHeight(), whole);
  for (int i = 0; i < 6; ++i) study->reportData->setOption("printLead(" + std::to_string(i) + ")", "true");
  EXPECT_EQ(stripHeight(), whole / 2);
  study->reportData->setOption("printTwoColumns", "true");
  // A tolerance of 1 absorbs the rounding of the integer division by three.
  EXPECT_NEAR(stripHeight(), whole / 3, 1);
}

}  // namespace

namespace {

// What the rectangle callback puts into the objects: the conclusion, the signature, trend
// and beat views of chosen and unchosen leads.
TEST_F(ErgoReportPrepareTest, GraphicFeed) {
  study->properties["conclusion"] = "";
  dynamic_cast<TTrend&>(*study->resultSet->getResult("STLEVEL_TREND(0)")).add(5, -0.5);
  // Lead 1 gets a point as well, so its empty trend further down can be due only to the option
  // that turns it off.
  dynamic_cast<TTrend&>(*study->resultSet->getResult("STLEVEL_TREND(1)")).add(5, 0.5);
  dynamic_cast<TTrend&>(*study->resultSet->getResult("BPM_TREND")).add(5, 90);
  study->reportData->setOption("printLead(1)", "false");
  db->setConfigString("institution/printSign", "1");
  db->setConfigString("institution/sign", (temp / "missing.png").string());
  TFormErgoReport form;
  form.setStudy(study);
  std::vector<std::string> memo;
  // Creates a view by class name and passes it to the callback, which picks the data by the view's
  // name. The caller owns the view; used as a temporary, it lives until the end of the full
  // expression.
  auto feed = [&](const char* className, const std::string& name) {
    std::unique_ptr<TfrView> view = frCreateObject(gtAddIn, className);
    view->Name = name;
    form.report1EnterRect(memo, *view);
    return view;
  };

  TfrRichView conclusion;
  conclusion.Name = "RichTextConclusion";
  form.report1EnterRect(memo, conclusion);
  EXPECT_FALSE(conclusion.ExpandVariables);
  EXPECT_EQ(conclusion.RichText, " \n \n ");  // an empty conclusion: three blank lines

  TfrPictureView sign;
  sign.Name = "PictureSign";
  form.report1EnterRect(memo, sign);
  // A signature image that cannot be loaded hides the picture and leaves one warning naming the
  // file, rather than failing the report.
  EXPECT_FALSE(sign.Visible);
  ASSERT_EQ(form.warnings.size(), 1u);
  EXPECT_NE(form.warnings[0].find("missing.png"), std::string::npos);

  EXPECT_EQ(static_cast<TfrTrendView&>(*feed("TfrTrendView", "STTrendGraphic0")).values,
            std::vector<double>{-0.5});
  EXPECT_TRUE(static_cast<TfrTrendView&>(*feed("TfrTrendView", "STTrendGraphic1")).values.empty());
  const auto heartRate = feed("TfrTrendView", "BPMTrendGraphic");
  EXPECT_EQ(static_cast<TfrTrendView&>(*heartRate).values, std::vector<double>{90});
  EXPECT_EQ(static_cast<TfrTrendView&>(*heartRate).valueMaximum, 200);
  // Only the heart rate's line breaks at a gap, where the rate was unknown.
  EXPECT_EQ(static_cast<TfrTrendView&>(*heartRate).longestJoin, heartRateLongestJoin);
  EXPECT_EQ(static_cast<TfrTrendView&>(*feed("TfrTrendView", "STTrendGraphic0")).longestJoin,
            std::numeric_limits<double>::infinity());

  // The averaged beats of the first two of the three stages.
  const std::vector<short> averaged(400, 5);
  // Every channel shares the same 400 samples. At 200 samples per averaged beat that fills stages
  // 0 and 1 and leaves stage 2 without data.
  study->averages->appendChannels(
      std::vector<const short*>(study->averages->getChannelCount(), averaged.data()).data(), 400);
  // Set by hand because no dataset runs here; the callback reads both indexes to choose the beat.
  form.leadIndex = 0;
  form.stageIndex = 1;
  const auto beat = feed("TfrSingleBeatView", "BeatAverageGraphic");
  EXPECT_EQ(static_cast<TfrSingleBeatView&>(*beat).samples.size(), 200u);  // 0.8 s at 250 Hz
  form.leadIndex = 1;
  EXPECT_TRUE(
      static_cast<TfrSingleBeatView&>(*feed("TfrSingleBeatView", "BeatAverageGraphic")).samples.empty());
  // A stage whose averaged beats the file lacks shows none, not a flat line.
  form.leadIndex = 0;
  // Stage 2 would need samples 400 to 599, past the 400 stored.
  form.stageIndex = 2;
  EXPECT_TRUE(
      static_cast<TfrSingleBeatView&>(*feed("TfrSingleBeatView", "BeatAverageGraphic")).samples.empty());
}

}  // namespace
