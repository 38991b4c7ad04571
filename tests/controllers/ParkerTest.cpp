// Parker treadmill against simulated machines.
#include "ControllerTest.h"
#include "MachineProtocols.h"
#include "TParkerTreadmillController.h"
#include "TTrackmasterTreadmillController.h"

namespace {

using Commands = std::vector<std::string>;

// Builds the 11-byte frame that parkerProtocol() takes as one command: A1 A3, four characters, A4,
// four characters. The digits come in as separate strings because a hex escape in a literal runs
// on over any hex digits that follow it.
std::string setPoints(const char* speed, const char* incline) {
  return std::string("\xA1\xA3") + speed + "\xA4" + incline;
}

class ParkerTest : public ControllerTest {
 protected:
  SimulatedMachine parker{parkerProtocol()};
};

// One controller serves every case, so a frame depends on the cases before it. After speed 8 the
// stored 0049 goes out again with incline 12.25, which is sent as 0122 with the hundredths
// dropped. An unknown name such as "workload" changes neither value but still sends the frame and
// succeeds.
TEST_F(ParkerTest, SetParamSendsBothStoredSetPoints) {
  TParkerTreadmillController controller(parker.slavePath());
  struct Case {
    const char* name;
    double value;
    std::string frame;
  };
  const Case cases[] = {
      {"incline", 2, setPoints("0010", "0020")},     {"speed", 8, setPoints("0049", "0020")},
      {"INCLINE", 12.25, setPoints("0049", "0122")}, {"incline", 3.75, setPoints("0049", "0037")},
      {"speed", 0, setPoints("0010", "0037")},       {"Speed", 20, setPoints("0100", "0037")},
      {"workload", 100, setPoints("0100", "0037")},  {"incline", -1.5, setPoints("0100", "-015")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    // Drops the constructor's link check in the first round and the previous case's frame in later
    // ones.
    parker.clear();
    EXPECT_TRUE(controller.SetParam(c.name, c.value));
    EXPECT_EQ(parker.commands(), Commands{c.frame});
  }
}

TEST_F(ParkerTest, FailedFrameKeepsTheStoredSetPoints) {
  TParkerTreadmillController controller(parker.slavePath());
  // The single wrong answer falls on the speed frame. A resend would get the default right answer
  // and make SetParam true, so the false result also shows that a complete wrong reply is not
  // retried.
  parker.script({Answer::Wrong});
  EXPECT_FALSE(controller.SetParam("speed", 8));
  parker.clear();
  EXPECT_TRUE(controller.SetParam("incline", 1));
  EXPECT_EQ(parker.commands(), Commands{setPoints("0049", "0010")});
}

TEST_F(ParkerTest, StartSendsZeroSetPointsThenStarts) {
  TParkerTreadmillController controller(parker.slavePath());
  parker.clear();
  EXPECT_TRUE(controller.Start());
  const std::string zero = setPoints("0010", "0000");
  // Speed zero goes out as 0010, not 0000. The same frame comes twice because it carries both
  // set-points whichever one is being set.
  EXPECT_EQ(parker.commands(), (Commands{zero, zero, "\xA2"}));
}

TEST_F(ParkerTest, StopSendsItsTwoBytesOnce) {
  TParkerTreadmillController controller(parker.slavePath());
  parker.clear();
  EXPECT_TRUE(controller.Stop());
  parker.script({Answer::Wrong});
  EXPECT_FALSE(controller.Stop());
  parker.script({Answer::Short, Answer::Right});
  EXPECT_TRUE(controller.Stop());
  // The four sends are one for the first stop, one for the wrong reply, which is not retried, and
  // two for the short reply and its resend.
  EXPECT_EQ(parker.commands(), Commands(4, "\xA8\xAA"));
}

TEST_F(ParkerTest, LinkCheckWantsModelThree) {
  SimulatedMachine modelOne(trackmasterProtocol('1'));
  EXPECT_THROW(TParkerTreadmillController{modelOne.slavePath()}, std::runtime_error);
  EXPECT_NO_THROW(TTrackmasterTreadmillController{modelOne.slavePath()})
      << "the same reply passes on TrackMaster";
  EXPECT_NO_THROW(TParkerTreadmillController{parker.slavePath()});
}

}  // namespace
