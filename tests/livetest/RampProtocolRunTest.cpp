// A ramp protocol as the protocol editor saves it from its ramp frame (defaults of age 40;
// the catalogue file is the one that the editor's tests in forms/ pin) run through the
// engine on a simulated TrackMaster: the belt gets one speed and one incline per stage,
// reaches the final values at the thirtieth exercise stage and keeps rising after it, and
// the METS of the stages rise with them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "MachineProtocols.h"
#include "MainThread.h"
#include "StressRun.h"
#include "TempDir.h"

namespace {

using Texts = std::vector<std::string>;

TEST(RampProtocolRun, TheBeltFollowsTheRampStageByStage) {
  Watchdog watchdog(300s, "ramp run");
  TempDir temp;
  setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
  std::filesystem::create_directories(temp / "data");
  std::filesystem::copy_file(ONDRELIX_SOURCE_DIR "/tests/livetest/forms/data/RampProtocols.xml",
                             temp / "data" / "PROTOCOLS");
  SimulatedMachine trackmaster(trackmasterProtocol('1'));
  StressRunOptions options;
  options.recording = ONDRELIX_SOURCE_DIR "/livetest/demo.ecg";
  options.protocol = "Rampa 40";
  options.data = temp / "data";
  options.machine = "trackmasterTreadmill";
  options.port = trackmaster.slavePath();
  // The rest stage of 60 s and 32 exercise stages of 20 s, the last one cut short.
  options.finishAt = 60 + 31 * 20 + 10;
  const StressRunReport report = runStressTest(options);
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_TRUE(report.messages.empty());

  // After the link check and the start, one speed (mph tenths) and one incline (the belt's
  // half-percent steps, in tenths) per stage, then the stop.
  const Texts commands = trackmaster.commands();
  ASSERT_GE(commands.size(), 6u);
  EXPECT_EQ(Texts(commands.begin(), commands.begin() + 4), (Texts{"\xC0",
                                                                  "\xA3"
                                                                  "0010",
                                                                  "\xA4"
                                                                  "0000",
                                                                  "\xA1"}));
  EXPECT_EQ(Texts(commands.end() - 2, commands.end()), (Texts{"\xAA", "\xA2"}));
  Texts speeds, inclines;
  for (auto command = commands.begin() + 4; command != commands.end() - 2; ++command) {
    if (command->size() == 5 && (*command)[0] == '\xA3' && speeds.size() == inclines.size())
      speeds.push_back(command->substr(1));
    else if (command->size() == 5 && (*command)[0] == '\xA4' && inclines.size() + 1 == speeds.size())
      inclines.push_back(command->substr(1));
    else
      ADD_FAILURE() << "unexpected command at " << (command - commands.begin());
  }
  ASSERT_EQ(report.stages.size(), 33u);
  ASSERT_EQ(speeds.size(), report.stages.size());
  ASSERT_EQ(inclines.size(), report.stages.size());
  EXPECT_EQ(speeds[0] + "/" + inclines[0], "0010/0000");    // rest, at the belt's lowest speed
  EXPECT_EQ(speeds[1] + "/" + inclines[1], "0019/0000");    // 3.0 km/h, 0 %
  EXPECT_EQ(speeds[30] + "/" + inclines[30], "0037/0155");  // 6.0 km/h, 15.8 %
  EXPECT_EQ(speeds[32] + "/" + inclines[32], "0039/0165");  // 6.2 km/h, 16.9 %
  for (std::size_t i = 2; i < speeds.size(); ++i) {
    EXPECT_GE(speeds[i], speeds[i - 1]) << i;
    EXPECT_GE(inclines[i], inclines[i - 1]) << i;
  }

  // Stages as run: the rest stage, then exercise stages of 20 s whose METS rise each time.
  EXPECT_EQ(report.stages[0].phase, 0);
  EXPECT_NEAR(report.stages[0].duration, 60, 0.05);
  for (std::size_t i = 1; i < report.stages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(report.stages[i].phase, 1);
    if (i + 1 < report.stages.size()) {
      EXPECT_NEAR(report.stages[i].duration, 20, 0.05);
    }
    if (i > 1) {
      EXPECT_GT(report.stages[i].mets, report.stages[i - 1].mets);
    }
  }
}

}  // namespace
