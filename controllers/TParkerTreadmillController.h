#pragma once
// Internal. Parker treadmill: keeps speed (tenths of mph, 1.0 to 10.0) and incline (tenths
// of %) and sends both in one 11-byte set-point frame, at 4800 baud.
#include <string>

#include "SerialPort.h"
#include "TErgoController.h"

class TParkerTreadmillController : public TErgoController {
 public:
  // Opens the port and checks the link; throws the port error or the link error.
  explicit TParkerTreadmillController(const std::string& portName);

  bool Check() override;
  bool Start() override;
  bool Stop() override;
  bool Update() override;
  // Stores a "speed" or an "incline"; the set-point frame is sent for any name.
  bool SetParam(const char* name, double value) override;

 private:
  int speed = 10;
  int incline = 0;
  SerialPort port;
};
