/*
 * Checks two database services against real objects: handing configured limits to the analyses it
 * registers, and managing numbered sample files on disk. The first test stores limits as text,
 * registers the analyses on a study, and probes them with synthetic beats just at and just past
 * each limit. The second creates, opens, renames and deletes sample files, comparing their
 * contents through the fixture.
 */
#include <gtest/gtest.h>

#include "ErgoError.h"
#include "StudyFixture.h"
#include "TErgoAnalysis.h"
#include "TEventList.h"
#include "TValue.h"

namespace {

class StudyFileServices : public StudyFixture {};

// Whether the analysis takes a beat with that RR as a pause.
bool isPause(TErgoAnalysis* pause, double rr) {
  // The same analysis is probed twice per case, so a count left from the first call would spoil
  // the comparison with 1.
  pause->reset();
  TBeat beat;
  beat.setGlobalValue(TBeat::rrInterval, rr);
  pause->processBeat(beat);
  return dynamic_cast<TValue*>(pause->results.getResult("PAUSE_COUNT"))->value == 1;
}

// The episodes found in 10 s of beats at the rate, then one beat at 90 bpm.
size_t episodes(TErgoAnalysis* arrhythmia, double rate, const char* result) {
  arrhythmia->reset();
  TBeat beat;
  // Beats 0 to 9 carry the tested rate. The last one, at 90 bpm, lies between the low and high
  // limits of every case, so it gives a running episode a normal beat to end on.
  for (int i = 0; i <= 10; ++i) {
    beat.time = i;
    beat.setGlobalValue(TBeat::heartRate, i < 10 ? rate : 90);
    arrhythmia->processBeat(beat);
  }
  return dynamic_cast<TEventList*>(arrhythmia->results.getResult(result))->events.size();
}

TEST_F(StudyFileServices, AnalysesTakeTheirLimitsFromTheSettings) {
  struct Case {
    const char* pause;
    const char* tachycardia;
    const char* bradycardia;
    double pauseAbove;  // the interval the pause analysis uses
    int tachycardiaAbove;
    int bradycardiaBelow;
  };
  // Empty, zero, negative or non-numeric text gives the defaults 2.0, 120 and 60. Heart rate
  // limits lose their fraction first: "150.9" becomes 150, while "0.99" becomes 0 and so falls
  // back to 120.
  const Case cases[] = {
      {"", "", "", 2.0, 120, 60},
      {"0", "-5", "abc", 2.0, 120, 60},
      {"1.5", "150.9", "45", 1.5, 150, 45},
      {"3", "130", "0.5", 3.0, 130, 60},  // below one whole beat: the default
      {"2.5", "0.99", "1", 2.5, 120, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pause) + "|" + c.tachycardia + "|" + c.bradycardia);
    TVclErgoDatabase& database = open();
    database.setConfigString("analysis/arrhythmia/pauseInterval", c.pause);
    database.setConfigString("analysis/arrhythmia/tachycardiaBPMLimit", c.tachycardia);
    database.setConfigString("analysis/arrhythmia/bradycardiaBPMLimit", c.bradycardia);
    TErgoStudy study;
    database.registerAnalyses(study);
    EXPECT_EQ(study.analyses.size(), 6u);
    // Limits are exclusive: an interval equal to the limit is no pause, but 0.01 more is.
    EXPECT_FALSE(isPause(study.getAnalysis("PAUSE"), c.pauseAbove));
    EXPECT_TRUE(isPause(study.getAnalysis("PAUSE"), c.pauseAbove + 0.01));
    TErgoAnalysis* arrhythmia = study.getAnalysis("ARRHYTHMIA");
    EXPECT_EQ(episodes(arrhythmia, c.tachycardiaAbove, "TACHY_EVENTS"), 0u);
    // With "150.9" this feeds 150.5 bpm, which counts only because the limit was cut to 150.
    EXPECT_EQ(episodes(arrhythmia, c.tachycardiaAbove + 0.5, "TACHY_EVENTS"), 1u);
    EXPECT_EQ(episodes(arrhythmia, c.bradycardiaBelow, "BRADY_EVENTS"), 0u);
    EXPECT_EQ(episodes(arrhythmia, c.bradycardiaBelow - 0.5, "BRADY_EVENTS"),
              c.bradycardiaBelow > 0 ? 1u : 0u);
    // The test owns the registered analyses and must free them on each pass, after the last probe.
    for (const auto& [name, analysis] : study.analyses) delete analysis;
  }
}

TEST_F(StudyFileServices, LooseSampleFiles) {
  TVclErgoDatabase& database = open();
  TErgoStudy* study = newStudy(database);
  const int first = database.createEcgFile(*study);
  const int second = database.createEcgFile(*study);
  EXPECT_NE(first, second);
  for (int id : {first, second}) {
    EXPECT_GE(id, 10000000);
    EXPECT_LE(id, 19999999);
    const std::string file = std::to_string(id) + ".ecg";
    ASSERT_EQ(read(file).size(), 4096u);
    EXPECT_EQ(read(file), read("00000001.ecg"));
  }
  database.closeStudy(study);

  TRawFileSignal<short>* signal = database.openEcgFile(first);
  EXPECT_EQ(signal->getChannelCount(), 13);
  EXPECT_EQ(signal->getSampleRate(), 250);
  EXPECT_EQ(signal->getChannel(0)->getName(), "");
  database.closeEcgFile(signal);
  database.closeEcgFile(nullptr);

  // The target already exists, so the rename has to replace its contents and remove the source
  // name.
  write("10000000.ecg", "destino");
  write("10000001.ecg", "origen");
  EXPECT_TRUE(database.renameEcgFile(10000001, 10000000));
  EXPECT_EQ(read("10000000.ecg"), "origen");
  EXPECT_FALSE(std::filesystem::exists(path("10000001.ecg")));
  EXPECT_FALSE(database.renameEcgFile(10000001, 10000000));  // no source: the target stays
  EXPECT_EQ(read("10000000.ecg"), "origen");

  EXPECT_TRUE(database.deleteEcgFile(10000000));
  EXPECT_FALSE(database.deleteEcgFile(10000000));
  EXPECT_THROW(database.openEcgFile(10000000), ErgoError);
}

}  // namespace
