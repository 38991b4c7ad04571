// Serial port layer: line settings, exclusive open, port errors and time-outs, on
// pseudo-terminal pairs.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "ControllerTest.h"
#include "MachineProtocols.h"
#include "SerialPort.h"
#include "TChallengerStressTrakController.h"
#include "TInbraSportController.h"
#include "TKipMachinesController.h"
#include "TParkerTreadmillController.h"
#include "TTrackmasterTreadmillController.h"

namespace {

using SerialPortTest = ControllerTest;

// Iterating the folder opens a handle of its own, which is counted too. That adds the same amount
// to every call, so two results can be compared but neither is an exact total.
std::size_t openHandles() {
  return std::size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// Returns a text in both outcomes, so an open that unexpectedly succeeds shows up as "no error" in
// the comparison. Exceptions of other types pass through to the test framework.
std::string portError(const std::function<void()>& open) {
  try {
    open();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "no error";
}

TEST_F(SerialPortTest, EachMachineGetsItsBaudRateWith8N1Raw) {
  using Make = std::function<std::unique_ptr<TErgoController>(const std::string&)>;
  struct Case {
    const char* machine;
    MachineProtocol protocol;
    Make make;
    speed_t baud;
  };
  // Construction must succeed before the line can be inspected, so both TrackMaster twins get
  // model 1, which each accepts. The InbraSport machine answers nothing, so its controller has to
  // be built without a reply.
  const Case cases[] = {
      {"TrackMaster", trackmasterProtocol('1'),
       [](const std::string& port) { return std::make_unique<TTrackmasterTreadmillController>(port); },
       B4800},
      {"Challenger", trackmasterProtocol('1'),
       [](const std::string& port) { return std::make_unique<TChallengerStressTrakController>(port); },
       B4800},
      {"Parker", parkerProtocol(),
       [](const std::string& port) { return std::make_unique<TParkerTreadmillController>(port); }, B4800},
      {"KIP", kipProtocol(),
       [](const std::string& port) { return std::make_unique<TKipMachinesController>(port); }, B4800},
      {"InbraSport", inbraSportProtocol(),
       [](const std::string& port) { return std::make_unique<TInbraSportController>(port); }, B9600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.machine);
    SimulatedMachine machine(c.protocol);
    // The controller is kept in a variable so that the port is still open while its settings are
    // read through the master handle.
    const auto controller = c.make(machine.slavePath());
    expectLineSettings(machine.masterHandle(), c.baud);
  }
}

TEST_F(SerialPortTest, PortErrorsNameThePortAndTheSystemText) {
  SimulatedMachine machine(kipProtocol());
  // Keeps the machine's port open through the whole loop; without it the last case would open the
  // port instead of finding it busy.
  TKipMachinesController holder(machine.slavePath());
  const std::string plainFile = (folder / "plain").string();
  std::ofstream(plainFile) << "not a port";
  // COM3 leads to a device that does not exist, which shows that the message gives the name the
  // caller used and not the device path behind it.
  writeSettings("port/COM3=/dev/ondrelix-absent\n");
  struct Case {
    std::string port, message;
  };
  const Case cases[] = {
      {"/dev/ondrelix-absent", "Error del puerto /dev/ondrelix-absent : No such file or directory"},
      {"COM3", "Error del puerto COM3 : No such file or directory"},
      {plainFile, "Error del puerto " + plainFile + " : Inappropriate ioctl for device"},
      {machine.slavePath(), "Error del puerto " + machine.slavePath() + " : Device or resource busy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.port);
    // Counted after the holder has opened its port, so any difference comes from the failed open
    // alone. The plain file matters most here: it can be opened and is refused only afterwards, as
    // not being a terminal.
    const std::size_t handles = openHandles();
    EXPECT_EQ(portError([&] { TKipMachinesController controller(c.port); }), c.message);
    EXPECT_EQ(openHandles(), handles) << "a handle stayed open";
  }
}

// Without a setting, COM1 to COM6 stand for ttyS0 to ttyS5, one number lower. COM7 and full paths
// come back unchanged. A setting replaces the default, and it is found for "com2" as well as
// "COM2".
TEST_F(SerialPortTest, ComNamesMapToTheConfiguredDevices) {
  SimulatedMachine machine(kipProtocol());
  writeSettings("port/COM2=" + machine.slavePath() + "\n");
  EXPECT_EQ(SerialPort::devicePath("COM1"), "/dev/ttyS0");
  EXPECT_EQ(SerialPort::devicePath("COM6"), "/dev/ttyS5");
  EXPECT_EQ(SerialPort::devicePath("COM7"), "COM7");
  EXPECT_EQ(SerialPort::devicePath("/dev/ttyUSB0"), "/dev/ttyUSB0");
  EXPECT_EQ(SerialPort::devicePath("com2"), machine.slavePath());
  TKipMachinesController controller("com2");
  EXPECT_TRUE(controller.Stop());
  // Nothing was cleared after construction, so this also shows that the KIP controller sends no
  // command when it is built.
  EXPECT_EQ(machine.commands(), std::vector<std::string>{";2ST17:"});
}

TEST_F(SerialPortTest, OpenAndCloseAreIdempotent) {
  SimulatedMachine machine(kipProtocol());
  SerialPort port(machine.slavePath(), 4800);
  port.openPort();
  EXPECT_NO_THROW(port.openPort()) << "a second open of an open port does nothing";
  port.closePort();
  port.closePort();
  EXPECT_FALSE(port.isOpen());
  EXPECT_NO_THROW(port.openPort()) << "closing released the port";
}

TEST_F(SerialPortTest, ReadGivesUpAtItsTotalDeadline) {
  SimulatedMachine machine(kipProtocol());
  SerialPort port(machine.slavePath(), 4800);
  port.openPort();
  // The test writes this byte itself on the master side. The machine's thread sends nothing here,
  // because it has received no command to answer.
  ASSERT_EQ(write(machine.masterHandle(), "x", 1), 1);
  std::string bytes;
  const auto start = SimClock::now();
  EXPECT_EQ(port.readBytes(bytes, 3), 1);
  const auto elapsed = SimClock::now() - start;
  EXPECT_EQ(bytes, "x");
  // The deadline follows from the three bytes asked for, not from the one that arrives. The 300 ms
  // allowed above it leave room for scheduling delays.
  const auto timeout = fastTiming.timeoutConstant + 3 * fastTiming.timeoutPerByte;
  EXPECT_GE(elapsed, timeout);
  EXPECT_LT(elapsed, timeout + 300ms);
}

}  // namespace
