// InbraSport stream and stop against a simulated machine.
#include <algorithm>

#include "ControllerTest.h"
#include "MachineProtocols.h"
#include "TInbraSportController.h"

namespace {

using Commands = std::vector<std::string>;

// Builds the three bytes expected on the line: 0xA0, speed and incline. The brace list keeps zero
// bytes, which a C string would end at, so frame(0, 0) is still three bytes long.
std::string frame(int speed, int incline) {
  return {'\xA0', static_cast<char>(speed), static_cast<char>(incline)};
}

class InbraSportTest : public ControllerTest {
 protected:
  // Waits for a frame sent after the last one seen so far that equals `expected`.
  bool waitForFrame(const std::string& expected) {
    // The count is taken before waiting, so an equal frame that arrived earlier does not satisfy
    // the wait. The minimum below keeps the start iterator inside the list if it is ever shorter
    // than this count.
    const std::size_t seen = inbraSport.received().size();
    return inbraSport.waitFor([&](const std::vector<ReceivedCommand>& received) {
      return std::any_of(received.begin() + std::ptrdiff_t(std::min(seen, received.size())), received.end(),
                         [&](const ReceivedCommand& command) { return command.bytes == expected; });
    });
  }

  SimulatedMachine inbraSport{inbraSportProtocol()};
};

TEST_F(InbraSportTest, StreamsZeroFramesEveryHundredMillisecondsOnceStarted) {
  TInbraSportController controller(inbraSport.slavePath());
  // Longer than one 100 ms period, so a worker that streamed without Start would already have sent
  // a frame.
  std::this_thread::sleep_for(150ms);
  EXPECT_TRUE(inbraSport.commands().empty()) << "the worker waits for Start";
  EXPECT_TRUE(controller.Check());
  EXPECT_TRUE(controller.Start());
  ASSERT_TRUE(inbraSport.waitFor([](const auto& received) { return received.size() >= 4; }));
  const auto received = inbraSport.received();
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(received[i].bytes, frame(0, 0));
    if (i > 0) {
      // The window is wider above 100 ms than below it, since a busy system can delay a frame much
      // more than it can bring it forward.
      EXPECT_GE(received[i].time - received[i - 1].time, 80ms);
      EXPECT_LE(received[i].time - received[i - 1].time, 400ms);
    }
  }
}

// The expected speed byte is 15 times the speed plus 1 in variants 1 and 2, and 10 times plus 1 in
// variant 0; incline is doubled. Fractions are cut and the result is held within 0 to 255: speed
// 17 gives 256 and is sent as 255, incline 12.75 gives 25.5 and is sent as 25. The row with speed
// -5 leaves the speed byte at 0, which the incline rows after it expect.
TEST_F(InbraSportTest, SetPointsAreEncodedAndLimitedToOneByte) {
  TInbraSportController controller(inbraSport.slavePath());
  controller.Start();
  struct Case {
    int variant;
    const char* name;
    double value;
    std::string frame;
  };
  const Case cases[] = {
      {1, "speed", 0, frame(1, 0)},       {1, "SPEED", 10, frame(151, 0)},
      {2, "speed", 16, frame(241, 0)},    {1, "speed", 17, frame(255, 0)},
      {1, "speed", 50, frame(255, 0)},    {0, "speed", 10, frame(101, 0)},
      {0, "speed", 45, frame(255, 0)},    {1, "speed", -5, frame(0, 0)},
      {1, "incline", 2.5, frame(0, 5)},   {1, "Incline", 12.75, frame(0, 25)},
      {1, "incline", 200, frame(0, 255)}, {1, "incline", -1, frame(0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value) + " variant " +
                 std::to_string(c.variant));
    // Set before the value because the conversion depends on it: speed 10 becomes 151 in variant 1
    // but 101 in variant 0.
    controller.variant = c.variant;
    EXPECT_TRUE(controller.SetParam(c.name, c.value));
    EXPECT_TRUE(waitForFrame(c.frame));
  }
  EXPECT_TRUE(controller.SetParam("workload", 100)) << "the controller accepts every name";
  EXPECT_TRUE(waitForFrame(frame(0, 0)));
}

TEST_F(InbraSportTest, StopEndsTheStreamThenSendsTheStopByte) {
  TInbraSportController controller(inbraSport.slavePath());
  controller.variant = 1;
  controller.Start();
  controller.SetParam("speed", 5);
  // 5 times 15 plus 1 is 76. Waiting for this frame makes sure the stream is running when Stop is
  // called.
  ASSERT_TRUE(waitForFrame(frame(76, 0)));
  EXPECT_TRUE(controller.Stop());
  const Commands sent = inbraSport.commands();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back(), "\xAA");
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "\xAA"), 1);

  EXPECT_TRUE(controller.Start());
  // Leaves time for two periods, so a stream that started again would have added frames to the
  // list.
  std::this_thread::sleep_for(250ms);
  EXPECT_EQ(inbraSport.commands(), sent) << "a stopped stream does not start again";
}

TEST_F(InbraSportTest, StopReportsAStopByteThatCouldNotBeWritten) {
  TInbraSportController controller(inbraSport.slavePath());
  controller.Start();
  ASSERT_TRUE(waitForFrame(frame(0, 0)));
  // Hung up only after a frame has arrived, so the port was working and the failure comes from a
  // later write.
  inbraSport.hangUp();
  EXPECT_FALSE(controller.Stop());
}

TEST_F(InbraSportTest, StopWithoutStartSendsTheStopByteAlone) {
  TInbraSportController controller(inbraSport.slavePath());
  EXPECT_TRUE(controller.Stop());
  EXPECT_EQ(inbraSport.commands(), Commands{"\xAA"});
}

TEST_F(InbraSportTest, UnstartedControllerClosesWithoutWaiting) {
  const auto start = SimClock::now();
  { TInbraSportController controller(inbraSport.slavePath()); }
  // Less than one 100 ms period, so destruction cannot have waited for a worker's tick.
  EXPECT_LT(SimClock::now() - start, 50ms);
  EXPECT_NO_THROW(TInbraSportController{inbraSport.slavePath()}) << "the port was released";
}

}  // namespace
