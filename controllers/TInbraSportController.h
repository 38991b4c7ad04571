#pragma once
// Internal. InbraSport treadmills and cycle ergometer, driven by the stream of the worker
// thread at 9600 baud; nothing is read from the machine. The factory sets `kind` and `variant`.
#include <string>

#include "TErgoController.h"
#include "TInbraSportThread.h"

class TInbraSportController : public TErgoController {
 public:
  // Opens the port for the worker; throws the port error. There is no link check.
  explicit TInbraSportController(const std::string& portName);

  bool Check() override;
  bool Start() override;
  // Ends the stream and sends the stop byte: whether it was written.
  bool Stop() override;
  bool Update() override;
  // Stores "speed" or "incline" for the stream; true for every name.
  bool SetParam(const char* name, double value) override;

 private:
  TInbraSportThread thread;
};
