#include "TFormEcgReport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <algorithm>
#include <array>
#include <regex>

#include "EcgStripStart.h"
#include "ReportFixture.h"
#include "ReportUnits.h"
#include "StripViewBase.h"
#include "TestApplication.h"
#include "TfrEcgView.h"
#include "TfrMemoView.h"
#include "Translation.h"
#include "views/ViewFixtures.h"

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

// The last 20 s of the 30-s recording: beats before it and deleted beats are left out of
// the ST slope, which prints in mm/s at 10 mm/mV. PR, QRS and QT come from the recording's
// waves, not from the beats' own lead-I figures: a recording without waves prints none.
TEST_F(EcgReportTest, MeasuresOfTheLastTwentySeconds) {
  study = newStudy(*db, "Ana");
  study->protocol->setType(2);
  std::vector<std::vector<short>> flat(study->signal->getChannelCount(), std::vector<short>(30 * 250));
  std::vector<const short*> channels;
  for (const auto& lead : flat) channels.push_back(lead.data());
  study->signal->appendChannels(channels.data(), 30 * 250);
  addBeat(5.0, 0.64);  // before the window
  addBeat(11.0, 0.64);
  addBeat(12.0, 1.0);
  addBeat(13.0, 0.0);
  addBeat(14.0, 1.0, false);  // deleted
  report.setStudy(study);
  EXPECT_EQ(report.stSlope.count, 3);
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"PR_INTERVAL", "Int.PR: ---"},    {"QRS_INTERVAL", "Int.QRS: ---"}, {"QT_INTERVAL", "Int.QT/QTc: ---"},
      {"ST_SLOPE", "Pend.ST: 4.9 mm/s"},  // 100 × 5 mV / 1024 × 10
      {"SYS_BP_PER_STAGE", "PA: -"},     {"DIA_BP_PER_STAGE", " / -"},     {"ecgDescription", ""},
      {"REPORT_NAME", "Ondrelix ECG"},   {"DATE", "<unchanged>"}};
  for (const auto& [name, text] : expected) EXPECT_EQ(value(name), text) << name;
}

// No measured beat: the "none" texts; user texts fill the patterns even then, as measured
// pressures do.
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
  EXPECT_EQ(value("SYS_BP_PER_STAGE"), "PA: 132");
  EXPECT_EQ(value("DIA_BP_PER_STAGE"), " / 85");

  addEvent(3, 7, "Ritmo sinusal");
  EXPECT_EQ(value("ecgDescription"), "Ritmo sinusal");
}

// A height that is not in metres prints no body-mass index.
TEST_F(EcgReportTest, BodyMassIndexOfAHeightInMetres) {
  report.setStudy(study);
  study->properties["patient/weight"] = "70";
  for (const auto& [height, index] : {std::pair{"1.70", "24.22"}, std::pair{"175", "---"}}) {
    study->properties["patient/height"] = height;
    EXPECT_EQ(value("patientImc"), index) << height;
  }
}

// A weight that reads as a number prints in kilograms, a height in metres only when it
// reads as metres; any other text as stored.
TEST_F(EcgReportTest, WeightAndHeightWithTheirUnits) {
  report.setStudy(study);
  const std::array<std::array<const char*, 3>, 7> cases = {{
      {"patient/weight", "70", "70 kg"},
      {"patient/weight", " 72.5 ", "72.5 kg"},
      {"patient/weight", "70 kg", "70 kg"},
      {"patient/weight", "", "---"},
      {"patient/height", "1.70", "1.70 m"},
      {"patient/height", "175", "175"},
      {"patient/height", "alto", "alto"},
  }};
  for (const auto& [key, stored, printed] : cases) {
    study->properties[key] = stored;
    EXPECT_EQ(value(std::string("demo/") + key), printed) << stored;
  }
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

// The filter line names in words what the filter stages do with the two settings.
TEST_F(EcgReportTest, FilterLineInWords) {
  report.setStudy(study);
  const std::array<std::array<const char*, 3>, 5> cases = {{
      {"notch50hz", "yes", "rechazo de 50 Hz, corrección de línea de base"},
      {"notch60hz", "no", "rechazo de 60 Hz, sin corrección de línea de base"},
      {"lowpass35hz", "yes", "pasa bajos de 35 Hz, corrección de línea de base"},
      {"no", "no", "sin filtro de ruido, sin corrección de línea de base"},
      {"Notch50hz", "Yes", "sin filtro de ruido, sin corrección de línea de base"},
  }};
  for (const auto& [noise, baseline, text] : cases) {
    db->setConfigString("filter/noise", noise);
    db->setConfigString("filter/baseline", baseline);
    EXPECT_EQ(value("filter"), text) << noise << " " << baseline;
  }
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

// The card's pressure reads as page 1's, whatever was stored or typed.
TEST_F(EcgReportTest, CardPressureReadsAsPageOnes) {
  report.setStudy(study);
  const auto memoText = [&](const char* name) {
    std::string text = report.report.FindObject(name)->Memo.front();
    for (const char* variable : {"SYS_BP_PER_STAGE", "DIA_BP_PER_STAGE"}) {
      const std::string bracketed = std::string("[") + variable + "]";
      text.replace(text.find(bracketed), bracketed.size(), value(variable));
    }
    return text;
  };
  for (const auto& [sys, dia] :
       std::vector<std::pair<double, const char*>>{{0, ""}, {140, ""}, {140, "90"}}) {
    setValues("SYS_BP_PER_STAGE", {sys});
    if (*dia) study->reportData->setUserData("DIA_BP_PER_STAGE", dia);
    EXPECT_EQ(memoText("Memo21"), memoText("Memo16")) << sys << "/" << dia;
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
    double seconds = 12.0;
    double getStripStartTime() const override { return seconds; }
  };

  static std::vector<std::string> texts(const TfrPreparedPage& page) {
    std::vector<std::string> found;
    for (const auto& object : page.Objects)
      if (object->Typ == gtMemo)
        for (const auto& line : static_cast<const TfrMemoView&>(*object).Lines) found.push_back(line.Text);
    return found;
  }

  static const TfrMemoView* memo(const TfrPreparedPage& page, const std::string& name) {
    for (const auto& object : page.Objects)
      if (object->Name == name) return dynamic_cast<const TfrMemoView*>(object.get());
    return nullptr;
  }

  static size_t indexOf(const TfrPreparedPage& page, const std::string& name) {
    for (size_t i = 0; i < page.Objects.size(); ++i)
      if (page.Objects[i]->Name == name) return i;
    return page.Objects.size();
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
  EXPECT_EQ(strip->heartRateUnit, "bpm");
  EXPECT_EQ(i18n::language(), "es");

  TFormEcgReport withoutCard;
  withoutCard.setStudy(study);
  withoutCard.report.DeletePage(TFormEcgReport::cardPage);
  withoutCard.prepare();
  EXPECT_EQ(withoutCard.report.PreparedPages().size(), 1u);
}

// A stored pressure prints as a typed one on page 1 and on the card, in every report
// language; a typed text wins over the stored one.
TEST_F(EcgReportPrepareTest, StoredPressurePrintsLabelled) {
  setValues("SYS_BP_PER_STAGE", {140});
  setValues("DIA_BP_PER_STAGE", {85});
  const std::pair<const char*, const char*> printed[] = {
      {"es", "PA: 140 / 85"}, {"en", "BP: 140 / 85"}, {"it", "PA: 140 / 85"}, {"pt", "PA: 140 / 85"}};
  for (const auto& [language, text] : printed) {
    SCOPED_TRACE(language);
    db->setConfigString("language/report", language);
    TFormEcgReport form;
    form.setStudy(study);
    form.prepare();
    const auto& pages = form.report.PreparedPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(memo(*pages[0], "Memo16")->Lines.at(0).Text, text);
    EXPECT_EQ(memo(*pages[1], "Memo21")->Lines.at(0).Text, text);
  }
  study->reportData->setUserData("DIA_BP_PER_STAGE", "90");
  TFormEcgReport typed;
  typed.setStudy(study);
  typed.prepare();
  EXPECT_EQ(memo(*typed.report.PreparedPages()[0], "Memo16")->Lines.at(0).Text, "PA: 140 / 90");
}

// Each label of the patient lines, on page 1 and on the card, fits its box and ends before
// its value's box, in every report language.
TEST_F(EcgReportPrepareTest, HeaderLabelsFitBesideTheirValues) {
  const std::pair<const char*, const char*> labels[] = {
      {"Memo8", "Memo20"},  {"Memo12", "Memo17"}, {"Memo237", "Memo238"}, {"Memo11", "Memo15"},
      {"Memo13", "Memo18"}, {"Memo14", "Memo19"}, {"Memo10", "Memo25"},   {"Memo26", "Memo27"},
      {"Memo9", "Memo36"},  {"Memo34", "Memo37"}, {"Memo35", "Memo38"}};
  for (const char* language : {"es", "en", "it", "pt"}) {
    SCOPED_TRACE(language);
    db->setConfigString("language/report", language);
    TFormEcgReport form;
    form.setStudy(study);
    form.prepare();
    const auto find = [&](const char* name) {
      for (const auto& page : form.report.PreparedPages())
        if (const TfrMemoView* found = memo(*page, name)) return found;
      return static_cast<const TfrMemoView*>(nullptr);
    };
    for (const auto& [labelName, valueName] : labels) {
      const TfrMemoView* label = find(labelName);
      const TfrMemoView* value = find(valueName);
      ASSERT_TRUE(label && value && !label->Lines.empty()) << labelName;
      constexpr double pixelsPerUnit = 16.0;
      const QFontMetricsF metrics(
          label->Font.toQFont(label->Font.Size * report_units::unitsPerPoint * pixelsPerUnit));
      const std::string& text = label->Lines.front().Text;
      const double width = metrics.horizontalAdvance(QString::fromStdString(text)) / pixelsPerUnit;
      EXPECT_LE(width, label->dx - 2 * TfrMemoView::GapX) << text;
      EXPECT_LE(label->x + label->dx, value->x) << text;
    }
  }
}

// The paper speed and gain of a drawn ECG view: its first lead carries a square wave of
// +-0.5 mV and 1 s period, every other lead is flat; drawn at 10 pixels per millimetre, the
// wave's edges lie 0.5 s apart and 1 mV high.
struct PaperScale {
  double mmPerSecond = 0.0, mmPerMillivolt = 0.0;
};

PaperScale measure(TfrEcgView view) {
  constexpr int rate = 250;
  constexpr double pixelsPerMm = 10.0;
  view.samplingRate = rate;
  view.resolution = 10;
  view.rangeMinimum = -2.56;  // 200 raw units per millivolt
  view.rangeMaximum = 2.56;
  for (auto& lead : view.samples) std::fill(lead.begin(), lead.end(), 0);
  std::vector<short>& wave = view.samples.front();
  for (size_t i = 0; i < wave.size(); ++i) wave[i] = (i / (rate / 2)) % 2 ? -100 : 100;
  const double scale = pixelsPerMm / 3.6;
  view.x = view.y = 0;
  view.FrameTyp = 0;  // the box around it is no trace
  const int width = static_cast<int>(view.dx * scale) + 1, height = static_cast<int>(view.dy * scale) + 1;
  const QImage image = drawOnPage(view, width, height, scale);
  // Edges: groups of columns of the first lead's column holding a vertical black run of
  // more than 60 % of the longest (shorter runs are letters).
  const int columnWidth = view.oneColumn ? width : width / 2;
  std::vector<int> runs(columnWidth * 3 / 4);
  for (int x = 0; x < static_cast<int>(runs.size()); ++x)
    for (int y = 0, run = 0; y < height; ++y) {
      run = image.pixel(x, y) == qRgb(0, 0, 0) ? run + 1 : 0;
      runs[x] = std::max(runs[x], run);
    }
  const int longest = *std::max_element(runs.begin(), runs.end());
  std::vector<int> edges;
  for (int x = 0; x < static_cast<int>(runs.size()); ++x)
    if (runs[x] > 0.6 * longest && (edges.empty() || x - edges.back() > 3)) edges.push_back(x);
  if (edges.size() < 3) return {};
  const double spacing = static_cast<double>(edges.back() - edges.front()) / (edges.size() - 1);
  return {spacing / 0.5 / pixelsPerMm, (longest - pixelsPerMm * 0.2) / pixelsPerMm};
}

// Each ECG view of the resting report prints at the paper speed and gain of the legend
// beside it, which prints after it (the PDF draws a view opaque); the rhythm strip, centred
// on the 12-lead strip, stays within the recording.
TEST_F(EcgReportPrepareTest, LegendsStateTheScaleOfTheirTraces) {
  FixedStart start;
  const double duration = study->signal->getDuration();
  for (const double shown : {0.0, 12.0, duration - 1.0}) {
    SCOPED_TRACE(shown);
    start.seconds = shown;
    TFormEcgReport form;
    form.stripStart = &start;
    form.setStudy(study);
    form.prepare();
    const auto& pages = form.report.PreparedPages();
    ASSERT_EQ(pages.size(), 2u);
    const StripViewBase* rhythm = view(*pages[0], "EcgReferenceGraphic");
    ASSERT_TRUE(rhythm);
    EXPECT_GE(rhythm->stripStart, 0.0);
    EXPECT_LE(rhythm->stripStart + rhythm->stripLength, duration + 1e-9);
    if (shown != 12.0) continue;
    const struct {
      int page;
      const char *view, *legend;
    } pairs[] = {{0, "EcgStripGraphic", "memoSignalReference"},
                 {0, "EcgReferenceGraphic", "memoRhythmReference"},
                 {1, "EcgCardGraphic", "Memo22"}};
    for (const auto& pair : pairs) {
      SCOPED_TRACE(pair.view);
      const auto* ecg = dynamic_cast<const TfrEcgView*>(view(*pages[pair.page], pair.view));
      const TfrMemoView* legend = memo(*pages[pair.page], pair.legend);
      ASSERT_TRUE(ecg && legend && !legend->Lines.empty());
      EXPECT_GT(indexOf(*pages[pair.page], pair.legend), indexOf(*pages[pair.page], pair.view));
      std::smatch stated;
      const std::string text = legend->Lines.front().Text;
      ASSERT_TRUE(std::regex_match(text, stated, std::regex(R"(([0-9,]+) mm/seg - ([0-9,]+) mm/mV)")))
          << text;
      const auto number = [](std::string digits) {
        std::replace(digits.begin(), digits.end(), ',', '.');
        return std::stod(digits);
      };
      const PaperScale printed = measure(*ecg);
      EXPECT_NEAR(printed.mmPerSecond, number(stated[1]), 0.02 * number(stated[1])) << text;
      EXPECT_NEAR(printed.mmPerMillivolt, number(stated[2]), 0.05 * number(stated[2])) << text;
    }
  }
}

}  // namespace
