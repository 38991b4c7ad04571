// KIP Machines treadmill and cycle ergometer against a simulated machine.
#include "ControllerTest.h"
#include "MachineProtocols.h"
#include "TKipMachinesController.h"

namespace {

using Commands = std::vector<std::string>;

class KipMachinesTest : public ControllerTest {
 protected:
  SimulatedMachine kip{kipProtocol()};
};

// A frame is a semicolon, the node, the command with its value, two checksum digits and a colon.
// Speed and incline travel in tenths, so 1.0 becomes 0010, while workload 100 travels as 0100.
TEST_F(KipMachinesTest, SendsFramesWithNodeAndChecksum) {
  TKipMachinesController controller(kip.slavePath());
  struct Case {
    const char* what;
    std::function<bool()> operation;
    std::string frame;
  };
  const Case cases[] = {
      {"start", [&] { return controller.Start(); }, ";2GO00:"},
      {"stop", [&] { return controller.Stop(); }, ";2ST17:"},
      {"speed 1.0", [&] { return controller.SetParam("speed", 1.0); }, ";2V001073:"},
      {"incline 5.0", [&] { return controller.SetParam("INCLINE", 5.0); }, ";2E005060:"},
      {"workload 100", [&] { return controller.SetParam("Workload", 100); }, ";2N010065:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Leaves only the next operation's traffic in the list, so a repeated command would show up as
    // a second entry.
    kip.clear();
    EXPECT_TRUE(c.operation());
    EXPECT_EQ(kip.commands(), Commands{c.frame});
  }
  // The checksum adds the bytes between the semicolon and the two digits, modulo 256: 2N0100 adds
  // up to 321 and gives 65. The frame carries only the last two decimal digits, so 217 for 2ST is
  // sent as 17.
  EXPECT_EQ(TKipMachinesController::checksum(";2N010065:", 10), 65);
  EXPECT_EQ(TKipMachinesController::checksum(";2ST17:", 7), 217);
}

// Workload stops at 800, speed at 40.0 and incline at 20.0. Tenths beyond the first are cut, so
// 12.34 is sent as 0123. The minus sign takes one of the four characters, so speed -200, which
// would be -2000 in tenths, is held at -999.
TEST_F(KipMachinesTest, LimitsValuesToTheirMaximaAndFourCharacters) {
  TKipMachinesController controller(kip.slavePath());
  struct Case {
    const char* name;
    double value;
    std::string valueText;
  };
  const Case cases[] = {
      {"workload", 850, "N0800"}, {"speed", 45, "V0400"},    {"incline", -1.5, "E-015"},
      {"incline", 25, "E0200"},   {"speed", 12.34, "V0123"}, {"speed", -200, "V-999"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    kip.clear();
    EXPECT_TRUE(controller.SetParam(c.name, c.value));
    ASSERT_EQ(kip.commands().size(), 1u);
    // Skips the semicolon and the node, then takes the command letter and its four characters.
    EXPECT_EQ(kip.commands()[0].substr(2, 5), c.valueText);
  }
  kip.clear();
  EXPECT_FALSE(controller.SetParam("power", 10));
  EXPECT_TRUE(kip.commands().empty());
}

// Node 2 is used when the setting is absent. Only the first character of the setting counts, so 17
// gives node 1, and an empty setting puts a zero byte in the frame. The key matches regardless of
// case.
TEST_F(KipMachinesTest, StartTakesTheNodeFromTheSettings) {
  struct Case {
    const char* settings;
    char node;
  };
  const Case cases[] = {{"", '2'},
                        {"controller/nodeID=5\n", '5'},
                        {"controller/nodeID=17\n", '1'},
                        {"CONTROLLER/NODEID=7\n", '7'},
                        {"controller/nodeID=\n", '\0'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    writeSettings(c.settings);
    TKipMachinesController controller(kip.slavePath());
    kip.clear();
    EXPECT_TRUE(controller.Start());
    EXPECT_TRUE(controller.SetParam("speed", 3));
    EXPECT_TRUE(controller.Stop());
    ASSERT_EQ(kip.commands().size(), 3u);
    for (const std::string& frame : kip.commands()) EXPECT_EQ(frame[1], c.node) << frame;
  }
}

// The node setting takes effect in Start(), not at construction, so commands sent before it still
// carry node 2.
TEST_F(KipMachinesTest, NodeTwoServesUntilStart) {
  writeSettings("controller/nodeID=5\n");
  TKipMachinesController controller(kip.slavePath());
  EXPECT_TRUE(controller.SetParam("speed", 1.0));
  EXPECT_TRUE(controller.Stop());
  EXPECT_EQ(kip.commands(), (Commands{";2V001073:", ";2ST17:"}));
}

TEST_F(KipMachinesTest, AnyWholeReplySucceedsAndShortOnesAreRetried) {
  TKipMachinesController controller(kip.slavePath());
  kip.script({Answer::Wrong});
  EXPECT_TRUE(controller.SetParam("speed", 1.0)) << "replies are not examined";
  // The short reply makes the command go out again, and the whole reply to that second attempt
  // ends it, wrong or not.
  kip.script({Answer::Short, Answer::Wrong});
  EXPECT_TRUE(controller.Stop());
  kip.clear();
  // Short and missing replies both use up an attempt: after three the call fails, having sent the
  // same frame three times.
  kip.script({Answer::Short, Answer::Silent, Answer::Short});
  EXPECT_FALSE(controller.Start());
  EXPECT_EQ(kip.commands(), Commands(3, ";2GO00:"));
}

}  // namespace
