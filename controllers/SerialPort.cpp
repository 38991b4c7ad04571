/*
 * Drives a serial device through a non-blocking handle: each transfer tries the system call first
 * and polls only when no byte moved, against one deadline fixed at its start. openPort resolves
 * the name, opens the device, locks it and then configures the line, undoing the open when a later
 * step fails. Opening failures are thrown, whereas transfers return a byte count, short on a
 * time-out, or -1. Transfers do not test for an open port, so openPort must have succeeded before
 * them.
 */
#include "SerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

#include "DriverHelpers.h"
#include "LibraryCatalogue.h"
#include "LibrarySettings.h"
#include "SerialTiming.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every rate other than 9600 selects 4800 baud.
speed_t speedCode(int baudRate) {
  return baudRate == 9600 ? B9600 : B4800;
}

// Waits until the port is ready for `events` or the deadline passes; false on time-out or error.
bool waitReady(int handle, short events, Clock::time_point deadline) {
  // The time left is computed again on each pass, so a signal that interrupts poll does not extend
  // the wait.
  for (;;) {
    // Rounding up keeps a remainder below one millisecond from counting as expired.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{handle, events, 0};
    const int ready = poll(&entry, 1, int(left));
    if (ready > 0) return (entry.revents & events) != 0;  // not on a hang-up or an error alone
    if (ready < 0 && errno != EINTR) return false;
  }
}

// With the default timing, 11 bytes get 5000 + 11 * 100 = 6100 ms for the whole transfer.
Clock::time_point deadlineFor(std::size_t count) {
  const SerialTiming& timing = serialTiming();
  return Clock::now() + timing.timeoutConstant + timing.timeoutPerByte * count;
}

}  // namespace

SerialPort::SerialPort(std::string portName, int baudRate)
    : portName(std::move(portName)), baudRate(baudRate) {}

SerialPort::~SerialPort() {
  closePort();
}

std::string SerialPort::devicePath(const std::string& portName) {
  // The names count from 1 and the devices from 0: without a setting "port/COM3", COM3 opens
  // /dev/ttyS2.
  for (int n = 1; n <= 6; ++n) {
    const std::string com = "COM" + std::to_string(n);
    if (sameText(portName, com))
      return librarySettings::read("port/" + com, "/dev/ttyS" + std::to_string(n - 1));
  }
  return portName;
}

void SerialPort::openPort() {
  if (isOpen()) return;
  portHandle = open(devicePath(portName).c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (portHandle < 0) raisePortError(errno);
  // The lock is requested without waiting, so a port already locked through another handle fails
  // at once. That case is reported as EBUSY, whose system text describes it better.
  if (flock(portHandle, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno == EWOULDBLOCK ? EBUSY : errno;
    close(portHandle);
    portHandle = -1;
    raisePortError(error);
  }
  try {
    configure();
  } catch (...) {
    closePort();
    throw;
  }
}

void SerialPort::configure() {
  termios settings{};
  if (ioctl(portHandle, TIOCEXCL) != 0 || tcgetattr(portHandle, &settings) != 0) raisePortError(errno);
  cfmakeraw(&settings);
  settings.c_cflag &= ~(PARENB | CSTOPB | CSIZE);
  settings.c_cflag |= CS8 | CLOCAL | CREAD;
  // With both values at zero a read returns at once with what is queued; the waiting is left to
  // poll and the deadline.
  settings.c_cc[VMIN] = 0;
  settings.c_cc[VTIME] = 0;
  if (cfsetispeed(&settings, speedCode(baudRate)) != 0 || cfsetospeed(&settings, speedCode(baudRate)) != 0 ||
      tcsetattr(portHandle, TCSANOW, &settings) != 0 || tcflush(portHandle, TCIOFLUSH) != 0)
    raisePortError(errno);
}

void SerialPort::closePort() {
  if (!isOpen()) return;
  // Exclusive mode belongs to the terminal, not to the handle, so it is lifted while the handle is
  // still valid.
  ioctl(portHandle, TIOCNXCL);
  close(portHandle);
  portHandle = -1;
}

int SerialPort::writeBytes(std::string_view bytes) {
  const auto deadline = deadlineFor(bytes.size());
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(portHandle, bytes.data() + written, bytes.size() - written);
    if (n > 0) {
      written += std::size_t(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      return -1;
    } else if (!waitReady(portHandle, POLLOUT, deadline)) {
      break;
    }
  }
  return int(written);
}

int SerialPort::readBytes(std::string& bytes, int count) {
  const SerialTiming& timing = serialTiming();
  return readBytesWithin(bytes, count, timing.timeoutConstant + timing.timeoutPerByte * count);
}

int SerialPort::readBytesWithin(std::string& bytes, int count, std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  bytes.assign(std::size_t(count), '\0');
  int received = 0;
  while (received < count) {
    // A result of 0 means that nothing is queued yet, and leads to the wait below just as EAGAIN
    // does.
    const ssize_t n = read(portHandle, bytes.data() + received, std::size_t(count - received));
    if (n > 0) {
      received += int(n);
    } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
      bytes.clear();
      return -1;
    } else if (!waitReady(portHandle, POLLIN, deadline)) {
      break;
    }
  }
  bytes.resize(std::size_t(received));
  return received;
}

// Output is drained before the input is dropped, so a command still being sent is not cut off.
void SerialPort::purge() {
  tcdrain(portHandle);
  tcflush(portHandle, TCIFLUSH);
}

void SerialPort::raisePortError(int errorCode) const {
  const std::string system = std::system_category().message(errorCode);
  throw std::runtime_error(substitute(translate("Error del puerto %s : %s"), {portName, system}));
}

void SerialPort::raiseLinkError() const {
  throw std::runtime_error(substitute(
      translate("No se pudo establecer comunicación con el equipo de ergometría (puerto %s)"), {portName}));
}
