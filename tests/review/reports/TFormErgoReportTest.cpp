#include "TFormErgoReport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ReportFixture.h"
#include "TTrend.h"

namespace {

class ErgoReportTest : public ReportFixture {
 protected:
  // A report bound to the study, as preparation binds it.
  TFormErgoReport& report() {
    if (!form) {
      form = std::make_unique<TFormErgoReport>();
      form->setStudy(study);
    }
    return *form;
  }

  std::string value(const std::string& name) {
    std::string text = "<unchanged>";
    report().report1GetValue(name, text);
    return text;
  }

  // Runs the dataset as the engine does, collecting one text per record.
  static std::vector<std::string> records(TfrUserDataset& dataset,
                                          const std::function<std::string()>& record) {
    std::vector<std::string> texts;
    dataset.First();
    while (!dataset.Eof() && texts.size() < 100) {
      texts.push_back(record());
      dataset.Next();
    }
    return texts;
  }

  std::vector<std::string> stageRows(const std::vector<std::string>& names) {
    return records(report().dataStageTable, [&] {
      std::string row;
      for (const auto& name : names) row += (row.empty() ? "" : "|") + value(name);
      return row;
    });
  }

  void addTrendPoints(const std::string& name, const std::vector<double>& times) {
    for (double time : times) dynamic_cast<TTrend&>(*study->resultSet->getResult(name)).add(time, 0.0);
  }

  std::unique_ptr<TFormErgoReport> form;
};

// Stage mode on a treadmill: names numbered per phase, clock texts in whole minutes (a stage
// after the first hour too), per-stage values with their dashes, ST of chosen leads in the
// stages where their trend has a point.
TEST_F(ErgoReportTest, StageTableRowsInStageMode) {
  setStages({{0, 45}, {1, 125.9}, {1, 3554.1}, {2, 60}});
  setValues("BPM_PER_STAGE", {70, 110.5, 150});
  setValues("SYS_BP_PER_STAGE", {120, 150, 180, 0});
  setValues("DIA_BP_PER_STAGE", {80, 0, 90});
  setValues("METS_PER_STAGE", {1, 4.25, 10.04});
  setValues("DP_PER_STAGE", {8400, 16575});
  setValues("STLEVEL_PER_STAGE(0)", {0.04, -1.25, -0.04});
  setValues("STLEVEL_PER_STAGE(2)", {0.5, 0.5, 0.5, 0.5});
  setValues("STSLOPE_PER_STAGE(1)", {12.34});
  addTrendPoints("STLEVEL_TREND(0)", {10, 100, 1000});
  addTrendPoints("STLEVEL_TREND(2)", {10, 100, 1000, 3750});
  addTrendPoints("STSLOPE_TREND(1)", {20});
  study->reportData->setOption("printLead(2)", "false");

  const auto rows = stageRows({"stageName", "stageStartTime", "stageDuration", "stageSpeed", "stageIncline",
                               "stageWorkload", "BPM_PER_STAGE", "SYS_BP_PER_STAGE", "DIA_BP_PER_STAGE",
                               "METS_PER_STAGE", "DP_PER_STAGE", "STLEVEL_PER_STAGE(0)",
                               "STLEVEL_PER_STAGE(2)", "STSLOPE_PER_STAGE(1)", "stageComment"});
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "1º Reposo|00:00|00:45|1.5|2.0|-|70|120|80|1.0|8400|0.0|-|12.3|etapa 1",
                      "1º Esfuerzo|00:45|02:05|3.0|4.0|-|111|150|-|4.3|16575|-1.3|-|-|etapa 2",
                      "2º Esfuerzo|02:50|59:14|4.5|6.0|-|150|180|90|10.0|-|0.0|-|-|etapa 3",
                      "1º Recuperación|62:05|01:00|6.0|8.0|-|-|-|-|-|-|-|-|-|etapa 4"}));

  // The dataset restarts: a second table numbers from 1 again.
  EXPECT_EQ(stageRows({"stageName"}).front(), "1º Reposo");
}

// A stage shorter than a beat (N pressed right after a stage change) measured no beat: its
// heart rate is 0 and its stored zeros print "-", though a beat detected after it has a time
// within it. A lead without a trend point within a measured stage prints "-" too; a measured
// 0.0 mm stays a value.
TEST_F(ErgoReportTest, StageWithoutMeasurementPrintsEmpty) {
  setStages({{0, 30}, {1, 180}, {1, 0.3}, {1, 90}});
  setValues("BPM_PER_STAGE", {70, 95, 0, 110});
  setValues("STLEVEL_PER_STAGE(0)", {-0.5, 0.0, 0.0, -1.2});
  setValues("STSLOPE_PER_STAGE(0)", {2.5, 0.0, 0.0, 4.0});
  setValues("STLEVEL_PER_STAGE(1)", {0.3, 0.0, 0.0, 0.6});
  std::vector<double> beats, lead1;
  for (double t = 0.1; t < 300; t += 1.0) beats.push_back(t);
  std::copy_if(beats.begin(), beats.end(), std::back_inserter(lead1),
               [](double t) { return t < 30 || t > 211; });
  addTrendPoints("STLEVEL_TREND(0)", beats);
  addTrendPoints("STSLOPE_TREND(0)", beats);
  addTrendPoints("STLEVEL_TREND(1)", lead1);
  EXPECT_EQ(stageRows({"stageName", "BPM_PER_STAGE", "STLEVEL_PER_STAGE(0)", "STSLOPE_PER_STAGE(0)",
                       "STLEVEL_PER_STAGE(1)"}),
            (std::vector<std::string>{"1º Reposo|70|-0.5|2.5|0.3", "1º Esfuerzo|95|0.0|0.0|-",
                                      "2º Esfuerzo|-|-|-|-", "3º Esfuerzo|110|-1.2|4.0|0.6"}));
}

// A stage that ended with too few dominant beats stores an empty averaged beat: its ST prints
// "-" though its trends have points; a stage whose block the file lacks keeps its values.
TEST_F(ErgoReportTest, AStageWithAnEmptyAveragedBeatPrintsNoST) {
  setStages({{0, 30}, {1, 30}, {1, 30}});
  setValues("BPM_PER_STAGE", {70, 95, 110});
  setValues("STLEVEL_PER_STAGE(0)", {-0.5, -2.5, -1.2});
  setValues("STSLOPE_PER_STAGE(0)", {2.5, -9.0, 4.0});
  std::vector<double> beats;
  for (double t = 0.1; t < 90; t += 1.0) beats.push_back(t);
  addTrendPoints("STLEVEL_TREND(0)", beats);
  addTrendPoints("STSLOPE_TREND(0)", beats);
  const int leads = study->averages->getChannelCount();
  std::vector<double> beat(200, 3.0), empty(200, 0.0);
  for (const std::vector<double>* block : {&beat, &empty}) {
    std::vector<const double*> channels(leads, block->data());
    study->averages->appendChannelValues(channels.data(), 200);
  }
  EXPECT_EQ(stageRows({"BPM_PER_STAGE", "STLEVEL_PER_STAGE(0)", "STSLOPE_PER_STAGE(0)"}),
            (std::vector<std::string>{"70|-0.5|2.5", "95|-|-", "110|-1.2|4.0"}));
}

// Names read several times for one row (as a stretched band measures before it prints)
// keep their number.
TEST_F(ErgoReportTest, StageNameIsTheSameOnEveryReading) {
  setStages({{1, 60}, {1, 60}});
  report().dataStageTable.First();
  report().dataStageTable.Next();
  EXPECT_EQ(value("stageName"), "2º Esfuerzo");
  EXPECT_EQ(value("stageName"), "2º Esfuerzo");
}

// Ramp mode: the first stage and the visible ones are rows; start times count the skipped
// stages; names carry no number and durations print "-".
TEST_F(ErgoReportTest, RampModeSkipsInvisibleStages) {
  setStages({{0, 60}, {1, 10}, {1, 10}, {1, 10}, {2, 30}}, 1, 1);
  study->protocol->getStage(0)->setStageVisible(false);
  study->protocol->getStage(1)->setStageVisible(false);
  study->protocol->getStage(2)->setStageVisible(false);
  EXPECT_EQ(stageRows({"stageName", "stageStartTime", "stageDuration", "stageSpeed", "stageWorkload"}),
            (std::vector<std::string>{"Reposo|00:00|-|-|150.0", "Esfuerzo|01:20|-|-|600.0",
                                      "Recuperación|01:30|-|-|750.0"}));
}

// Single values: integers, one decimal, dashes for what is not above 0 (a prediction without an
// age among them), and the percentages computed only over a positive prediction.
TEST_F(ErgoReportTest, ResultsBox) {
  setValue("PREDICTED_MAX_BPM", 170);
  setValue("PREDICTED_SUBMAX_BPM", 0);
  setValue("MAX_BPM", 153.4);
  setValue("MAX_SYS_BP", 180);
  setValue("MAX_DIA_BP", 0);
  setValue("MAX_METS", 10.25);
  setValue("MAX_DP", 27540);
  setValue("MAX_VO2", 0);
  const std::vector<std::pair<const char*, const char*>> expected = {{"PREDICTED_MAX_BPM", "170"},
                                                                     {"PREDICTED_SUBMAX_BPM", "-"},
                                                                     {"MAX_BPM", "153"},
                                                                     {"PREDICTED_MAX_BPM_PERCENT", "90"},
                                                                     {"PREDICTED_SUBMAX_BPM_PERCENT", "-"},
                                                                     {"MAX_SYS_BP", "180"},
                                                                     {"MAX_DIA_BP", "-"},
                                                                     {"MAX_METS", "10.3"},
                                                                     {"MAX_DP", "27540"},
                                                                     {"MAX_VO2", "-"},
                                                                     {"REPORT_NAME", "Ondrelix ECG"},
                                                                     {"protocolName", "Bruce"},
                                                                     {"DATE", "<unchanged>"},
                                                                     {"institution/logo", "<unchanged>"}};
  setStages({{0, 60}});
  for (const auto& [name, text] : expected) EXPECT_EQ(value(name), text) << name;
  // No stage whose rate could be measured: no maximum, no percentage.
  setValue("MAX_BPM", 0);
  EXPECT_EQ(value("MAX_BPM"), "-");
  EXPECT_EQ(value("PREDICTED_MAX_BPM_PERCENT"), "-");
}

// A user text replaces any value by its name, but not the report name. The percentages are of
// the rates printed, typed ones included; a typed text that is no number leaves them "-".
TEST_F(ErgoReportTest, UserTextsReplaceValues) {
  setValue("MAX_BPM", 150);
  setValue("PREDICTED_MAX_BPM", 200);
  setValue("PREDICTED_SUBMAX_BPM", 170);
  study->reportData->setUserData("MAX_BPM", "180");
  study->reportData->setUserData("REPORT_NAME", "Otro");
  study->reportData->setUserData("demo/patient/name", "Ana");
  EXPECT_EQ(value("MAX_BPM"), "180");
  EXPECT_EQ(value("PREDICTED_MAX_BPM_PERCENT"), "90");
  EXPECT_EQ(value("REPORT_NAME"), "Ondrelix ECG");
  EXPECT_EQ(value("demo/patient/name"), "Ana");

  study->reportData->eraseUserData("MAX_BPM");
  study->reportData->setUserData("PREDICTED_MAX_BPM", "120");
  EXPECT_EQ(value("PREDICTED_MAX_BPM"), "120");
  EXPECT_EQ(value("PREDICTED_MAX_BPM_PERCENT"), "125");
  EXPECT_EQ(value("PREDICTED_SUBMAX_BPM_PERCENT"), "88");
  study->reportData->setUserData("PREDICTED_SUBMAX_BPM", "no consta");
  EXPECT_EQ(value("PREDICTED_SUBMAX_BPM_PERCENT"), "-");
  study->reportData->setUserData("PREDICTED_MAX_BPM_PERCENT", "casi 100");
  EXPECT_EQ(value("PREDICTED_MAX_BPM_PERCENT"), "casi 100");
}

// Patient and study texts, dates, units, institution settings, filter line.
TEST_F(ErgoReportTest, SummaryTexts) {
  study->properties["patient/surname"] = "  Peña ";
  study->properties["patient/name"] = "   ";
  study->properties["doctorName"] = "Dra. Ruiz";
  study->studyDateTime = "20240311093000";
  study->recordingDateTime = "00000000000000";
  db->setConfigString("workingUnits/treadmillSpeed", "mph");
  db->setConfigString("institution/name", "Clínica Norte");
  db->setConfigString("institution/data[0]", "Calle 1");
  db->setConfigString("institution/data[1]", "Tel. 2");
  db->setConfigString("filter/noise", "notch50hz");
  db->setConfigString("filter/baseline", "no");
  const std::vector<std::pair<const char*, const char*>> expected = {
      {"demo/patient/surname", "Peña"},
      {"demo/patient/name", "---"},
      {"demo/doctorName", "Dra. Ruiz"},
      {"demo/patient/nothing", "---"},
      {"studyDateTime", "3/11/2024"},
      {"recordingDateTime", "???"},
      {"speedUnits", "mph"},
      {"inclineUnits", "%"},
      {"workloadUnits", "kgm/min"},
      {"institution/name", "Clínica Norte"},
      {"institution/data", "Calle 1\nTel. 2"},
      {"filter", "rechazo de 50 Hz, sin corrección de línea de base"}};
  for (const auto& [name, text] : expected) EXPECT_EQ(value(name), text) << name;

  study->recordingDateTime = "20240311093512";
  EXPECT_EQ(value("recordingDateTime"), "3/11/2024 9:35 AM");
}

TEST_F(ErgoReportTest, BodyMassIndex) {
  struct Case {
    const char* height;
    const char* weight;
    const char* expected;
  };
  for (const Case& c : {Case{"1.70", "70", "24.22"}, Case{"1.70", "0", "---"}, Case{"", "70", "---"},
                        Case{"0", "70", "---"}, Case{"alto", "70", "---"}, Case{"2", "20", " 5.00"},
                        Case{"1,75", "72,5", "23.67"}, Case{"175", "70", "---"}}) {
    study->properties["patient/height"] = c.height;
    study->properties["patient/weight"] = c.weight;
    EXPECT_EQ(value("patientImc"), c.expected) << c.height << " " << c.weight;
  }
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
  study->properties["patient/height"] = "1,70";
  study->properties["patient/weight"] = "70";
  EXPECT_EQ(value("patientImc"), "24,22");
}

// Only the answered risk factors are listed, one line each, in table order.
TEST_F(ErgoReportTest, RiskFactorColumns) {
  study->riskFactors = {{"Tabaquismo", 0, "20 por día"},
                        {"Diabetes", -1, "?"},
                        {"Hipertensión", 1, ""},
                        {"Obesidad", 0, "leve"}};
  EXPECT_EQ(value("riskFactorName"), "Tabaquismo\nHipertensión\nObesidad");
  EXPECT_EQ(value("riskFactorState"), "Si\nNo\nSi");
  EXPECT_EQ(value("riskFactorComment"), "20 por día\n\nleve");
  study->riskFactors = {{"Diabetes", -1, ""}};
  EXPECT_EQ(value("riskFactorName"), "");
}

// Events: only those marked for the report, complete events in 7.51 s strips whose later
// strips are continuations, each starting where the trace of the one before ends (7.30 s on,
// 3.54 s in two columns, which both show the strip's first half); stage data at the event's
// position.
TEST_F(ErgoReportTest, EventStrips) {
  setStages({{0, 60}, {1, 60}});
  setValues("SYS_BP_PER_STAGE", {120, 150.7});
  setValues("DIA_BP_PER_STAGE", {80, 90.2});
  addEvent(10, 5, "Oculto", false);
  addEvent(70, 20, "ESV");
  addEvent(200, 3, "Fuera de etapa");
  study->reportData->setOption("printCompleteEvent", "TRUE");
  const auto strips = records(report().dataEventStrips, [&] {
    return value("eventDescription") + "|" + std::to_string(report().eventOffset).substr(0, 5) + "|" +
           value("eventWorkLoad") + "|" + value("eventPasPad");
  });
  EXPECT_NEAR(report().stripDuration, 7.5111, 1e-4);
  EXPECT_EQ(strips, (std::vector<std::string>{"ESV|0.000|3.0 km/h - 4.0%|150/90 mmHg",
                                              "ESV (continuado)|7.296|3.0 km/h - 4.0%|150/90 mmHg",
                                              "ESV (continuado)|14.59|3.0 km/h - 4.0%|150/90 mmHg",
                                              "Fuera de etapa|0.000|1.5 km/h - 2.0%|"}));

  study->reportData->setOption("printTwoColumns", "true");
  form.reset();
  EXPECT_EQ(
      records(report().dataEventStrips, [&] { return std::to_string(report().eventOffset).substr(0, 5); }),
      (std::vector<std::string>{"0.000", "3.540", "7.080", "10.62", "14.16", "17.70", "0.000"}));

  study->reportData->setOption("printCompleteEvent", "false");
  form.reset();
  EXPECT_EQ(records(report().dataEventStrips, [&] { return value("eventDescription"); }),
            (std::vector<std::string>{"ESV", "Fuera de etapa"}));

  study->eventList->getEvent(1)->showReport = false;
  study->eventList->getEvent(2)->showReport = false;
  EXPECT_TRUE(records(report().dataEventStrips, [] { return ""; }).empty());
}

// A stage-end strip prints the speed, incline and pressure of the stage it ends: a stage
// shorter than the strip, which begins in the stage before, and stages whose stored durations
// (a tenth of a second each) rounded down, so that the strip ends just after their stored end.
TEST_F(ErgoReportTest, AStageEndStripPrintsTheStageItEnds) {
  struct Case {
    std::initializer_list<std::pair<int, double>> stages;
    double stripEnd;
    const char *workload, *pressure;
  };
  const Case cases[] = {
      {{{0, 60}, {1, 4}, {1, 60}}, 64, "3.0 km/h - 4.0%", "140/85 mmHg"},
      {{{0, 60}, {1, 142.9}, {1, 60}}, 202.948, "3.0 km/h - 4.0%", "140/85 mmHg"},
      {{{0, 59.9}, {1, 60.4}, {1, 60.4}, {1, 10}}, 59.94 + 60.44 + 60.44, "4.5 km/h - 6.0%", "160/90 mmHg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stripEnd);
    setStages(c.stages);
    setValues("SYS_BP_PER_STAGE", {120, 140, 160, 180});
    setValues("DIA_BP_PER_STAGE", {80, 85, 90, 95});
    while (study->eventList->getCount() > 0) study->eventList->deleteEvent(0);
    addEvent(c.stripEnd - 7, 7, "Fin de etapa");
    form.reset();
    report().dataEventStrips.First();
    EXPECT_EQ(value("eventWorkLoad"), c.workload);
    EXPECT_EQ(value("eventPasPad"), c.pressure);
  }
}

TEST_F(ErgoReportTest, EventWorkloadOfACycleErgometer) {
  setStages({{1, 60}}, 1);
  addEvent(10, 5, "ESV");
  report().dataEventStrips.First();
  EXPECT_EQ(value("eventWorkLoad"), "150.0 kgm/min");
  db->setConfigString("workingUnits/ergometerWorkload", "watts");
  form.reset();
  report().dataEventStrips.First();
  EXPECT_EQ(value("eventWorkLoad"), "25.0 watts");
}

// One lead row per channel, CM5 left out when it is not shown.
TEST_F(ErgoReportTest, LeadRows) {
  const auto leads = [this] { return records(report().dataLeadTable, [this] { return value("leadName"); }); };
  EXPECT_EQ(leads().size(), 12u);
  EXPECT_EQ(leads().back(), study->signal->getChannel(11)->getName());
  db->setConfigBool("show/CM5", true);
  form.reset();
  EXPECT_EQ(leads().size(), 13u);
}

// Full-disclosure pages of 5 or 10 minutes over a 25-minute recording; page times in whole
// hours past a day; a lead the recording lacks prints the first one.
TEST_F(ErgoReportTest, FullDisclosurePages) {
  const auto pages = [this] {
    report().fullDisclosureDuration = 1500;
    return records(report().dataFullDisclosureSegments,
                   [this] { return value("fullDisclosurePageStartTime"); });
  };
  EXPECT_EQ(pages(), (std::vector<std::string>{"00:00", "00:05", "00:10", "00:15", "00:20"}));
  study->reportData->setOption("fullDisclosureMinutesPerPage", "10");
  study->reportData->setOption("fullDisclosurePrintChannelIndex", "12");
  form.reset();
  EXPECT_EQ(pages(), (std::vector<std::string>{"00:00", "00:10", "00:20"}));
  EXPECT_EQ(report().fullDisclosureRowsPerPage, 40);
  EXPECT_EQ(value("fullDisclosureLead"), study->signal->getChannel(12)->getName());
  report().fullDisclosurePageStart = 90000;
  EXPECT_EQ(value("fullDisclosurePageStartTime"), "25:00");

  study->reportData->setOption("fullDisclosurePrintChannelIndex", "13");
  study->reportData->setOption("fullDisclosureHeightFactor", "abc");
  form.reset();
  EXPECT_EQ(report().fullDisclosureLead, 0);
  EXPECT_EQ(report().fullDisclosureHeightFactor, 2.5);
}

}  // namespace
