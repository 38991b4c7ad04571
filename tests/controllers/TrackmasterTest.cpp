// TrackMaster and Challenger StressTrak treadmills against simulated machines.
#include <memory>

#include "ControllerTest.h"
#include "MachineProtocols.h"
#include "TChallengerStressTrakController.h"
#include "TTrackmasterTreadmillController.h"

namespace {

using Commands = std::vector<std::string>;

class TrackmasterTest : public ControllerTest {
 protected:
  // Model 1 is accepted by both the TrackMaster and the Challenger controller.
  SimulatedMachine trackmaster{trackmasterProtocol('1')};
};

// Joins the code byte and its digits at run time. Written as one literal, "\xA30031" would be read
// as a single overlong hex escape.
std::string command(const char* code, const char* digits) {
  return std::string(code) + digits;
}

// Gives the same calls to both controllers to show where they differ, which is at the low end of
// speed. Speed 0 is sent as 0010 to the TrackMaster and 0000 to the Challenger, and 1.2 as 0010
// and 0007. Both stop at 0100 for speed 20.
TEST_F(TrackmasterTest, SetParamSendsFourDigitValuesOfEachTwin) {
  SimulatedMachine challenger(trackmasterProtocol('1'));
  TTrackmasterTreadmillController trackmasterController(trackmaster.slavePath());
  TChallengerStressTrakController challengerController(challenger.slavePath());
  struct Case {
    const char* name;
    double value;
    std::string trackmasterFrame, challengerFrame;
  };
  // Incline is cut toward zero to steps of five tenths: 12.25 becomes 0120, 3.75 becomes 0035 and
  // -1.2 becomes -010. The minus sign takes the place of a digit, which keeps the value at the
  // four characters that the machine's five-byte command needs.
  const Case cases[] = {
      {"speed", 5, command("\xA3", "0031"), command("\xA3", "0031")},
      {"speed", 0, command("\xA3", "0010"), command("\xA3", "0000")},
      {"speed", 8, command("\xA3", "0050"), command("\xA3", "0050")},
      {"speed", 20, command("\xA3", "0100"), command("\xA3", "0100")},
      {"speed", -1, command("\xA3", "0010"), command("\xA3", "-005")},
      {"SPEED", 1.2, command("\xA3", "0010"), command("\xA3", "0007")},
      {"incline", 12.25, command("\xA4", "0120"), command("\xA4", "0120")},
      {"incline", 3.75, command("\xA4", "0035"), command("\xA4", "0035")},
      {"Incline", -1.2, command("\xA4", "-010"), command("\xA4", "-010")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.value));
    trackmaster.clear();
    challenger.clear();
    EXPECT_TRUE(trackmasterController.SetParam(c.name, c.value));
    EXPECT_TRUE(challengerController.SetParam(c.name, c.value));
    // No wait is needed before looking: the machine records a command before it writes the reply,
    // so the record is there once SetParam has its acknowledgement.
    EXPECT_EQ(trackmaster.commands(), Commands{c.trackmasterFrame});
    EXPECT_EQ(challenger.commands(), Commands{c.challengerFrame});
  }
  trackmaster.clear();
  // An unknown name fails here without sending anything, whereas the Parker controller succeeds
  // and repeats its frame.
  EXPECT_FALSE(trackmasterController.SetParam("workload", 100));
  EXPECT_TRUE(trackmaster.commands().empty());
}

TEST_F(TrackmasterTest, LinkCheckAcceptsEachTwinsModels) {
  struct Case {
    bool challenger;
    char model;
    bool links;
  };
  const Case cases[] = {{false, '1', true}, {false, '2', true}, {false, '3', true}, {false, '4', false},
                        {true, '1', true},  {true, '2', false}, {true, '3', false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.challenger ? "challenger " : "trackmaster ") + c.model);
    SimulatedMachine machine(trackmasterProtocol(c.model));
    // The return type is spelled out because the two branches build different pointer types, which
    // a lambda could not deduce as one.
    const auto make = [&]() -> std::unique_ptr<TErgoController> {
      if (c.challenger) return std::make_unique<TChallengerStressTrakController>(machine.slavePath());
      return std::make_unique<TTrackmasterTreadmillController>(machine.slavePath());
    };
    if (c.links) {
      EXPECT_NO_THROW(make());
    } else {
      EXPECT_THROW(make(), std::runtime_error);
    }
    // A refused model still costs a single C0: its reply is complete, so it is not asked for
    // again.
    EXPECT_EQ(machine.commands(), Commands{"\xC0"});
  }
}

TEST_F(TrackmasterTest, StartSendsZeroSetPointsThenStarts) {
  TTrackmasterTreadmillController controller(trackmaster.slavePath());
  trackmaster.clear();
  EXPECT_TRUE(controller.Start());
  EXPECT_EQ(trackmaster.commands(), (Commands{command("\xA3", "0010"), command("\xA4", "0000"), "\xA1"}));

  trackmaster.clear();
  // The two wrong answers fall on the speed and incline commands and the right one on A1, so the
  // result of Start follows the start byte alone.
  trackmaster.script({Answer::Wrong, Answer::Wrong, Answer::Right});
  EXPECT_TRUE(controller.Start()) << "the set-points' results are ignored";
}

// AA is sent up to three times until BA comes back, and then A2 is sent once. After three failures
// A2 is not sent at all, and a wrong reply to A2 fails the stop without a resend.
TEST_F(TrackmasterTest, StopRetriesItsFirstByteUntilAcknowledged) {
  struct Case {
    const char* what;
    std::vector<Answer> answers;
    Commands sent;
    bool stops;
  };
  const Case cases[] = {
      {"acknowledged at once", {}, {"\xAA", "\xA2"}, true},
      {"wrong reply retried", {Answer::Wrong, Answer::Right}, {"\xAA", "\xAA", "\xA2"}, true},
      {"silence retried",
       {Answer::Silent, Answer::Silent, Answer::Right},
       {"\xAA", "\xAA", "\xAA", "\xA2"},
       true},
      {"never acknowledged", {Answer::Wrong, Answer::Silent, Answer::Wrong}, {"\xAA", "\xAA", "\xAA"}, false},
      {"second byte wrong", {Answer::Right, Answer::Wrong}, {"\xAA", "\xA2"}, false},
  };
  TTrackmasterTreadmillController controller(trackmaster.slavePath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trackmaster.clear();
    // Replaces the whole script, so answers left over from one case cannot reach the next. With an
    // empty script every command gets its right reply.
    trackmaster.script(c.answers);
    EXPECT_EQ(controller.Stop(), c.stops);
    EXPECT_EQ(trackmaster.commands(), c.sent);
  }
}

// A reply of full length settles the exchange, right or wrong. A missing or short one leads to
// another attempt, three in all. Short here means that D0 arrives without the model byte.
TEST_F(TrackmasterTest, ExchangeEndsOnFirstCompleteReplyAndRetriesIncompleteOnes) {
  struct Case {
    const char* what;
    std::vector<Answer> answers;
    bool result;
    std::size_t attempts, incompleteAttempts;
  };
  const Case cases[] = {
      {"right reply", {Answer::Right}, true, 1, 0},
      {"wrong complete reply", {Answer::Wrong}, false, 1, 0},
      {"silence", {Answer::Silent, Answer::Silent, Answer::Silent}, false, 3, 3},
      {"short then right", {Answer::Short, Answer::Right}, true, 2, 1},
      {"always short", {Answer::Short, Answer::Short, Answer::Short}, false, 3, 3},
  };
  TTrackmasterTreadmillController controller(trackmaster.slavePath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trackmaster.clear();
    trackmaster.script(c.answers);
    const auto start = SimClock::now();
    EXPECT_EQ(controller.Check(), c.result);
    const auto elapsed = SimClock::now() - start;
    EXPECT_EQ(trackmaster.commands(), Commands(c.attempts, "\xC0"));
    const auto readTimeout = fastTiming.timeoutConstant + 2 * fastTiming.timeoutPerByte;
    // Every incomplete attempt costs the full read time-out for the two-byte reply plus the retry
    // wait, including the last one. Three silent attempts therefore take at least three times that
    // sum, while a complete reply sets no lower bound.
    EXPECT_GE(elapsed, c.incompleteAttempts * (readTimeout + fastTiming.retryWait));
  }
}

// Each attempt hears only its own command's reply: a reply that comes within the retry wait
// after the time-out ends its exchange, and one later than that is taken by the retry of the
// same command, never by the next command.
TEST_F(TrackmasterTest, ALateReplyAnswersItsOwnCommandOnly) {
  setSerialTiming({500ms, 10ms, 500ms});  // a one-byte reply times out after 510 ms
  TTrackmasterTreadmillController controller(trackmaster.slavePath());
  trackmaster.clear();
  // The read gives up after 510 ms and the retry wait runs until 1010 ms, so a reply at 760 ms
  // falls in the middle of the wait with 250 ms to spare on both sides. Each of the three commands
  // is then expected once, with no resend.
  trackmaster.answerLateBy(760ms);
  trackmaster.script({Answer::Late, Answer::Late, Answer::Late});
  EXPECT_TRUE(controller.Start());
  EXPECT_EQ(trackmaster.commands(), (Commands{command("\xA3", "0010"), command("\xA4", "0000"), "\xA1"}));

  trackmaster.clear();
  trackmaster.answerLateBy(1260ms);  // past the retry wait: the second attempt reads it
  // Only the first speed command is late; its resend gets the default right answer. The expected
  // list therefore has speed twice and incline once.
  trackmaster.script({Answer::Late});
  EXPECT_TRUE(controller.SetParam("speed", 8));
  EXPECT_TRUE(controller.SetParam("incline", 12));
  EXPECT_EQ(trackmaster.commands(),
            (Commands{command("\xA3", "0050"), command("\xA3", "0050"), command("\xA4", "0120")}));
}

TEST_F(TrackmasterTest, FailedTransfersGiveFalseWithoutThrowing) {
  TTrackmasterTreadmillController controller(trackmaster.slavePath());
  // Comes after construction, because the link check needs a machine that answers.
  trackmaster.hangUp();
  EXPECT_FALSE(controller.Check());
  EXPECT_FALSE(controller.Start());
  EXPECT_FALSE(controller.SetParam("speed", 5));
  EXPECT_FALSE(controller.Stop());
}

TEST_F(TrackmasterTest, FailedLinkCheckClosesThePortBeforeThrowing) {
  // Three silences use up all attempts of the link check. The script is then empty, so the second
  // construction below gets a right reply and could fail only on the port.
  trackmaster.script({Answer::Silent, Answer::Silent, Answer::Silent});
  try {
    TTrackmasterTreadmillController controller(trackmaster.slavePath());
    FAIL() << "constructed without a link";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), "No se pudo establecer comunicación con el equipo de ergometría (puerto " +
                                trackmaster.slavePath() + ")");
  }
  EXPECT_NO_THROW(TTrackmasterTreadmillController{trackmaster.slavePath()}) << "the port was left open";
}

}  // namespace
