#pragma once
// Internal. TrackMaster treadmill: one-byte command codes acknowledged by one reply byte,
// speed (tenths of mph) and incline (tenths of %, in steps of 0.5 %) as four ASCII digits,
// at 4800 baud.
#include <string>
#include <string_view>

#include "SerialPort.h"
#include "TErgoController.h"

class TTrackmasterTreadmillController : public TErgoController {
 public:
  // Opens the port and checks the link; throws the port error or the link error.
  explicit TTrackmasterTreadmillController(const std::string& portName);

  bool Check() override;
  bool Start() override;
  bool Stop() override;
  bool Update() override;
  bool SetParam(const char* name, double value) override;

 protected:
  // What tells the twin machines apart: the model bytes that Check accepts after D0, and
  // whether a speed below 1.0 mph is raised to it.
  struct Model {
    std::string_view acceptedModels;
    bool speedFloor;
  };
  TTrackmasterTreadmillController(const std::string& portName, Model model);

 private:
  // Sends AA until BA arrives, at most three times.
  bool stopLoop();

  SerialPort port;
  Model model;
};
