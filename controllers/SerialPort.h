#pragma once
// Internal. A serial port of a machine driver over POSIX termios: opened exclusively, raw,
// 8 data bits, no parity, one stop bit, with total read and write time-outs. "COM1" to "COM6"
// name the device paths of the library settings "port/COM1" to "port/COM6" (by default
// /dev/ttyS0 to /dev/ttyS5); any other name is used as the device path it is.
#include <string>

#include "ByteStream.h"

class SerialPort : public ByteStream {
 public:
  SerialPort(std::string portName, int baudRate);
  ~SerialPort() override;
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // Opens and configures the port, and discards its queues; nothing when it is open. Throws
  // the port error, with the port closed again.
  void openPort();
  // Closes the port when it is open.
  void closePort();
  bool isOpen() const { return portHandle >= 0; }

  int writeBytes(std::string_view bytes) override;
  int readBytes(std::string& bytes, int count) override;
  int readBytesWithin(std::string& bytes, int count, std::chrono::milliseconds wait) override;
  void purge() override;

  // Throws the translated "No se pudo establecer comunicación con el equipo de ergometría
  // (puerto %s)" naming the port: the machine on it did not answer the link check.
  [[noreturn]] void raiseLinkError() const;

  // The device path that a port name opens.
  static std::string devicePath(const std::string& portName);

 private:
  // Throws the translated "Error del puerto %s : %s" with the system's text for the code.
  [[noreturn]] void raisePortError(int errorCode) const;
  void configure();

  std::string portName;
  int baudRate;
  int portHandle = -1;
};
