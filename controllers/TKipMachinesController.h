#pragma once
// Internal. KIP Machines treadmill and cycle ergometer: ASCII frames with a node address, a
// command, an optional four-character value and a two-digit checksum, at 4800 baud. Any reply
// as long as the frame is taken as success.
#include <string>
#include <string_view>

#include "SerialPort.h"
#include "TErgoController.h"

class TKipMachinesController : public TErgoController {
 public:
  // Opens the port; throws the port error. There is no link check.
  explicit TKipMachinesController(const std::string& portName);

  bool Check() override;
  // Reads the node address from the setting "controller/nodeID" ("2" when absent), then sends "GO".
  bool Start() override;
  bool Stop() override;
  bool Update() override;
  // "speed" (tenths of km/h, at most 40.0), "incline" (tenths of %, at most 20.0) or
  // "workload" (watts, at most 800); false for any other name, with nothing sent.
  bool SetParam(const char* name, double value) override;

  // The sum of the bytes from offset 1 to length - 4, modulo 256.
  static int checksum(std::string_view frame, std::size_t length);

 private:
  // Sends ";", the node character, the command (and value), the checksum and ":".
  bool send(const std::string& command);

  SerialPort port;
  std::string nodeId = "2";  // only its first character is sent; none gives a zero byte
};
