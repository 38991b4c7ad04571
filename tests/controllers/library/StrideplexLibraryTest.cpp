// libstrideplex.so bound at load time: its dynamic exports, and a controller created,
// driven with the real retry waits and freed through them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <stdexcept>

#include "MachineProtocols.h"
#include "TErgoController.h"
#include "TempDir.h"

namespace {

using namespace std::chrono_literals;

// The library reads its settings from the user's configuration folder: a temporary one here.
class StrideplexLibraryTest : public ::testing::Test {
 protected:
  // The folder member is built before this body runs, so its path exists by now. The last argument
  // makes setenv replace a value that is already set.
  StrideplexLibraryTest() { setenv("XDG_CONFIG_HOME", configFolder.path().c_str(), 1); }
  TempDir configFolder;
};

// Runs nm on the library and collects the demangled names of the dynamic symbols it defines. If
// the command cannot be started the set stays empty, which fails the comparison in the test.
std::set<std::string> definedDynamicSymbols() {
  const std::string command = std::string(NM_PROGRAM) + " -D --defined-only -C '" + STRIDEPLEX_FILE + "'";
  // The deleter closes the pipe and waits for the command on every way out. It is not called for a
  // null pointer.
  std::unique_ptr<FILE, int (*)(FILE*)> output(popen(command.c_str(), "r"), pclose);
  std::set<std::string> symbols;
  char line[512];
  while (output && fgets(line, sizeof line, output.get())) {
    std::string text(line);
    text.erase(text.find_last_not_of('\n') + 1);
    // A demangled name may hold spaces itself, so only the first two count as separators. In
    // "0000000000001234 T vtable for X" they are at 16 and 18, and the name starts at 19. Lines
    // with fewer spaces are skipped.
    const auto name = text.find(' ', text.find(' ') + 1);  // after the address and the type
    if (name != std::string::npos) symbols.insert(text.substr(name + 1));
  }
  return symbols;
}

TEST_F(StrideplexLibraryTest, ExportsOnlyTheControllerInterface) {
  // The sets must match exactly, so an extra export fails as well as a missing one. The compiler's
  // several destructor symbols demangle to the same text and make one entry.
  const std::set<std::string> expected = {
      "TErgoController::createController(char const*, char const*)",
      "TErgoController::freeController(TErgoController*)",
      "TErgoController::controllerNames",
      "TErgoController::controllerPorts",
      "TErgoController::portDevice[abi:cxx11](char const*)",
      "TErgoController::~TErgoController()",
      "typeinfo for TErgoController",
      "typeinfo name for TErgoController",
      "vtable for TErgoController",
  };
  EXPECT_EQ(definedDynamicSymbols(), expected);
}

TEST_F(StrideplexLibraryTest, DrivesATreadmillWithRealRetryWaits) {
  SimulatedMachine machine(trackmasterProtocol('1'));
  TErgoController* controller =
      TErgoController::createController("trackmasterTreadmill", machine.slavePath().c_str());
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->kind, 0);
  EXPECT_TRUE(controller->Start());
  EXPECT_TRUE(controller->SetParam("speed", 5));
  EXPECT_TRUE(controller->SetParam("incline", 2));
  EXPECT_TRUE(controller->Update());
  // Falls on the first AA of Stop. The resent AA and the A2 after it get right replies.
  machine.script({Answer::Wrong});
  const auto stopStart = SimClock::now();
  EXPECT_TRUE(controller->Stop());
  // Two AA attempts with 500 ms after each give the 1000 ms.
  EXPECT_GE(SimClock::now() - stopStart, 1000ms) << "a wait of 500 ms after each stop attempt";
  TErgoController::freeController(controller);

  const auto command = [](const char* code, const char* digits) { return std::string(code) + digits; };
  // C0 is the link check made while the controller is created, the next three are Start, and then
  // come the two set-points and the stop sequence. Update adds nothing.
  const std::vector<std::string> expected = {"\xC0",
                                             command("\xA3", "0010"),
                                             command("\xA4", "0000"),
                                             "\xA1",
                                             command("\xA3", "0031"),
                                             command("\xA4", "0020"),
                                             "\xAA",
                                             "\xAA",
                                             "\xA2"};
  const auto received = machine.received();
  // Must hold before the entries are indexed below, where 6 and 7 are the two AA bytes and 8 is
  // A2.
  ASSERT_EQ(machine.commands(), expected);
  EXPECT_GE(received[7].time - received[6].time, 500ms) << "the wrong stop reply is retried after 500 ms";
  EXPECT_GE(received[8].time - received[7].time, 500ms);
}

TEST_F(StrideplexLibraryTest, FailuresCrossAsTheirMessageText) {
  SimulatedMachine machine(kipProtocol());
  try {
    TErgoController::createController("elliptical", "COM1");
    FAIL() << "an unknown id was built";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "TErgoController::createController : El controlador especificado es inválido");
  }
  // Holds the port while the second creation is tried, and has to be freed by hand at the end
  // because it is a plain pointer.
  TErgoController* holder = TErgoController::createController("kipMachines", machine.slavePath().c_str());
  try {
    TErgoController::createController("kipMachines", machine.slavePath().c_str());
    FAIL() << "a second controller opened the same port";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(error.what(), "Error del puerto " + machine.slavePath() + " : Device or resource busy");
  }
  TErgoController::freeController(holder);
}

}  // namespace
