// A whole test without a window: five minutes of the demonstration recording through the
// engine on the Bruce protocol, with keys and blood pressures, a simulated TrackMaster on
// a pseudo-terminal, and the after-test processing; then the stored study read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "MachineProtocols.h"
#include "MainThread.h"
#include "ReplaySource.h"
#include "StressRun.h"
#include "TBeatClass.h"
#include "TErgoEventList.h"
#include "TErgoStudy.h"
#include "TTrend.h"
#include "TValueArray.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"

namespace {

using Texts = std::vector<std::string>;

// Points the controller library at a folder of the test's own, so settings in the user's folder do
// not affect the run. The constructor body runs when temp already exists, and the variable is
// cleared before temp is destroyed.
class HeadlessRun : public ::testing::Test {
 protected:
  // The controller library reads its settings from the user's configuration folder.
  HeadlessRun() { setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1); }
  ~HeadlessRun() override { unsetenv("XDG_CONFIG_HOME"); }

  TempDir temp;
};

// The cast is unchecked, so name must be a result held as a TValueArray. The values are returned
// as a copy and outlive the study.
std::vector<double> stageValues(TErgoStudy& study, const std::string& name) {
  return static_cast<TValueArray*>(study.resultSet->getResult(name))->values;
}

// One run is checked from several sides: the bytes the simulated treadmill received, the report of
// the run, and the study opened again from its folder.
TEST_F(HeadlessRun, FiveMinutesOfTheDemonstrationRecordingOnATreadmill) {
  Watchdog watchdog(120s, "headless run");
  SimulatedMachine trackmaster(trackmasterProtocol('1'));
  StressRunOptions options;
  options.recording = ONDRELIX_SOURCE_DIR "/livetest/demo.ecg";
  options.protocol = "Bruce";
  options.data = temp / "data";
  options.machine = "trackmasterTreadmill";
  options.port = trackmaster.slavePath();
  // Times are seconds of source data, not of recording. N ends rest at 40 and the first exercise
  // stage at 100; R leaves the second for recovery at 160. That recovery stage lasts its 60 s, to
  // 220, and the next runs until the finish at 300.
  options.keys = {{'N', 40}, {'N', 100}, {'R', 160}};
  // Systolic, diastolic and time, one reading for each of the first four stages. The second
  // recovery stage gets none, so its stored pressures are 0.
  options.pressures = {{120, 80, 30}, {150, 85, 90}, {170, 90, 150}, {130, 80, 200}};
  options.finishAt = 300;
  const StressRunReport report = runStressTest(options);
  EXPECT_TRUE(report.messages.empty());

  // A hex escape takes in all the hex digits that follow it, so code and digits written in one
  // literal would merge into a single escape. Joining two strings keeps them apart.
  const auto command = [](const char* code, const char* digits) { return std::string(code) + digits; };
  const std::string still[] = {command("\xA3", "0010"), command("\xA4", "0000")};
  EXPECT_EQ(trackmaster.commands(),
            (Texts{"\xC0",                                            // link check
                   still[0], still[1], "\xA1",                        // start
                   still[0], still[1],                                // rest
                   command("\xA3", "0017"), command("\xA4", "0100"),  // 2.7 km/h, 10 %
                   command("\xA3", "0025"), command("\xA4", "0120"),  // 4.0 km/h, 12 %
                   still[0], still[1], "\xAA", "\xA2",                // still recovery: stop
                   still[0], still[1],                                // second recovery stage
                   "\xAA", "\xA2"}));                                 // finish
  EXPECT_EQ(report.commands.front(), "Start");
  EXPECT_EQ(report.commands.back(), "Stop");

  TVclErgoDatabase db(temp / "data", temp / "data" / "DB.ini");
  TErgoStudy* study = db.openStudy(report.studyId);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(study->status, TErgoStudy::processedStudy);

  // Stages as run: rest, two exercise stages, the first recovery stage on time, the second
  // until the finish; each ends with its 7 s event.
  const int stages = study->protocol->getStageCount();
  ASSERT_EQ(stages, 5);
  ASSERT_EQ(study->eventList->getCount(), stages);
  // recordingStart counts frames. A key at 40 s of source data therefore falls at 40 - t0 in the
  // study.
  const double t0 = report.recordingStart / 250.0;
  std::vector<int> phases;
  std::vector<double> changes;
  for (int i = 0; i < stages; ++i) {
    phases.push_back(study->protocol->getStage(i)->getPhase());
    // An event covers the 7 s before its change, so its end marks the change. This needs each
    // stage to end at least 7 s into the recording, since an earlier event would be moved to start
    // at 0.
    changes.push_back(study->eventList->getEvent(i)->position + 7);
    const double start = i ? changes[i - 1] : 0.0;
    EXPECT_NEAR(study->protocol->getStage(i)->getDuration(), changes[i] - start, 0.05) << i;
  }
  EXPECT_EQ(phases, (std::vector<int>{0, 1, 1, 2, 2}));
  const double handOver = 13 / 250.0;
  EXPECT_NEAR(changes[0], 40 - t0, handOver);
  EXPECT_NEAR(changes[1], 100 - t0, handOver);
  EXPECT_NEAR(changes[2], 160 - t0, handOver);
  EXPECT_NEAR(changes[3] - changes[2], 60, handOver);
  EXPECT_NEAR(changes[4], study->signal->getDuration(), 1e-9);

  // The sample file holds exactly the frames recorded from the protocol start.
  const int frames = static_cast<int>(report.dataSeconds * 250 + 0.5) - report.recordingStart;
  ASSERT_EQ(study->signal->getSampleCount(), frames);
  ReplaySource replay(options.recording, 2.0, report.recordingStart + frames);
  replay.start();
  std::vector<short> live(static_cast<std::size_t>(report.recordingStart + frames) * 13);
  // The index counts samples, 13 to a frame, while replay.read is given a count in bytes.
  for (std::size_t read = 0; read < live.size(); read += ReplaySource::handOverFrames * 13)
    ASSERT_GT(replay.read(reinterpret_cast<char*>(&live[read]), replay.available()), 0);
  // Spot checks at both ends and in the middle. Frame i of the study is frame recordingStart + i
  // of the replay.
  for (int i : {0, 1, frames / 2, frames - 1})
    for (int c : {0, 7, 12})
      EXPECT_EQ(study->signal->getSample(c, i), live[(report.recordingStart + i) * 13 + c]) << i << " " << c;

  // Every recorded beat, valid ones classified and measured; one averaged beat per stage.
  const int beats = study->beatList->getCount();
  EXPECT_EQ(beats, report.beats);
  int valid = 0;
  TBeat beat, previous;
  for (int i = 0; i < beats; ++i) {
    ASSERT_TRUE(study->beatList->getBeat(i, beat));
    // Beat times count from the start of the recording; two may be equal, but none goes back.
    EXPECT_GE(beat.time, i ? previous.time : 0.0);
    if (beat.valid) {
      ++valid;
      EXPECT_NE(beat.classId, 0);
    }
    previous = beat;
  }
  EXPECT_LE(previous.time, study->signal->getDuration());
  EXPECT_GT(valid, 300);
  // Only valid beats give a trend point; the others stay in the beat list.
  EXPECT_EQ(static_cast<TTrend*>(study->resultSet->getResult("METS_TREND"))->getCount(), valid);
  EXPECT_EQ(study->averages->getSampleCount(), stages * 200);
  EXPECT_GT(report.classes, 0);
  EXPECT_EQ(study->classification->getClassCount(), report.classes);
  EXPECT_TRUE(study->analysed);

  // End-of-stage events and per-stage results match the stages.
  const char* const texts[] = {"Fin de etapa 1º Reposo", "Fin de etapa 1º Esfuerzo",
                               "Fin de etapa 2º Esfuerzo", "Fin de etapa 1º Recuperación",
                               "Fin de etapa 2º Recuperación"};
  for (int i = 0; i < stages; ++i) {
    EXPECT_EQ(study->eventList->getEvent(i)->description, texts[i]);
    EXPECT_EQ(study->eventList->getEvent(i)->duration, 7.0);
  }
  EXPECT_EQ(stageValues(*study, "SYS_BP_PER_STAGE"), (std::vector<double>{120, 150, 170, 130, 0}));
  EXPECT_EQ(stageValues(*study, "DIA_BP_PER_STAGE"), (std::vector<double>{80, 85, 90, 80, 0}));
  const std::vector<double> mets = stageValues(*study, "METS_PER_STAGE");
  ASSERT_EQ(mets.size(), 5u);
  // 2.7 km/h is 45 m/min. The walking equation gives 4.5 + 3.5 + 8.1 = 16.1 ml/kg/min of oxygen,
  // and one MET is 3.5, so the stage has 4.6 MET.
  EXPECT_NEAR(mets[1], (0.1 * 45 + 3.5 + 1.8 * 45 * 0.10) / 3.5, 1e-9);
  // At speed 0 only the resting term remains: 3.5 / 3.5 = 1.
  EXPECT_EQ(mets[4], 1.0);
  for (double hr : stageValues(*study, "BPM_PER_STAGE")) EXPECT_GT(hr, 30);
  EXPECT_EQ(stageValues(*study, "STLEVEL_PER_STAGE(10)").size(), 5u);
  EXPECT_EQ(report.maxSystolic, 170);
  db.closeStudy(study);
}

// A data folder from a workstation with a decimal comma: the protocol's speed and the gain
// read as written there, and the new study stores them with a decimal point.
TEST_F(HeadlessRun, DecimalCommasInTheProtocolAndSettingsAreRead) {
  Watchdog watchdog(60s, "headless run with decimal commas");
  const std::filesystem::path data = temp / "data";
  std::filesystem::create_directories(data);
  const std::string protocols =
      "<protocolTable version='1'><protocol name='Coma' type='TREADMILL' mode='STAGE'>"
      "<stage><phase>REST</phase><duration>10</duration><speed>0</speed><incline>0</incline></stage>"
      "<stage><phase>EXERCISE</phase><duration>600</duration><speed>2,7</speed><incline>10</incline></stage>"
      "</protocol></protocolTable>";
  // Both streams are temporaries that close at the end of their statement, so the files are
  // complete before the run reads them.
  std::ofstream(data / "PROTOCOLS") << protocols;
  std::ofstream(data / "DB.ini") << "[Config]\nadquisition\\ECGGain=1,5\n";
  StressRunOptions options;
  options.recording = ONDRELIX_SOURCE_DIR "/livetest/demo.ecg";
  options.protocol = "Coma";
  options.data = data;
  // Without keys, rest ends by its own 10 s and the finish at 40 cuts the 600 s exercise stage
  // short, which gives the two stages expected below.
  options.finishAt = 40;
  const StressRunReport report = runStressTest(options);

  TVclErgoDatabase db(data, data / "DB.ini");
  StudyRecord record;
  ASSERT_TRUE(db.firstStudy(record));
  EXPECT_EQ(record.ECGGainMax.str(), "1.50");
  TErgoStudy* study = db.openStudy(report.studyId);
  ASSERT_NE(study, nullptr);
  ASSERT_EQ(study->protocol->getStageCount(), 2);
  // A number read only as far as the comma would give 2 km/h here and about 3.7 MET instead of 4.6
  // below.
  EXPECT_DOUBLE_EQ(study->protocol->getStage(1)->getParameter("speed", "km/h"), 2.7);
  const std::vector<double> mets = stageValues(*study, "METS_PER_STAGE");
  ASSERT_EQ(mets.size(), 2u);
  EXPECT_NEAR(mets[1], (0.1 * 45 + 3.5 + 1.8 * 45 * 0.10) / 3.5, 1e-9);  // 4.60
  db.closeStudy(study);

  const auto text = [&](const char* name) {
    std::ifstream in(data / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  // The decimal point appears in the new study only; the protocol file must stay the same byte for
  // byte, and the gain setting keeps its comma.
  EXPECT_NE(text("00000001.study").find("<speed>2.7</speed>"), std::string::npos);
  EXPECT_EQ(text("PROTOCOLS"), protocols);
  EXPECT_NE(text("DB.ini").find("ECGGain=1,5"), std::string::npos);
}

}  // namespace
