/*
 * Sends single-byte commands, with four digits where a value is needed, and takes success from the
 * acknowledgement. The constructor opens the port and needs a successful Check; the model record
 * supplies what differs between machines.
 */
#include "TTrackmasterTreadmillController.h"

#include <algorithm>

#include "CommandExchange.h"
#include "DriverHelpers.h"
#include "SerialTiming.h"

TTrackmasterTreadmillController::TTrackmasterTreadmillController(const std::string& portName)
    : TTrackmasterTreadmillController(portName, {"123", true}) {}

TTrackmasterTreadmillController::TTrackmasterTreadmillController(const std::string& portName, Model model)
    : port(portName, 4800), model(model) {
  port.openPort();
  if (!Check()) port.raiseLinkError();
}

bool TTrackmasterTreadmillController::Check() {
  return commandExchange(port, "\xC0", 2, [this](std::string_view reply) {
    return reply[0] == '\xD0' && model.acceptedModels.find(reply[1]) != std::string_view::npos;
  });
}

bool TTrackmasterTreadmillController::Start() {
  SetParam("speed", 0);
  SetParam("incline", 0);
  return commandExchange(port, "\xA1", "\xB1");
}

bool TTrackmasterTreadmillController::Stop() {
  // The second stop command is sent only after the first has been acknowledged.
  return stopLoop() && commandExchange(port, "\xA2", "\xB2");
}

bool TTrackmasterTreadmillController::Update() {
  return true;
}

bool TTrackmasterTreadmillController::SetParam(const char* name, double value) {
  if (sameText(name, "speed")) {
    // Adding 0.5 rounds to the nearest tenth: 8 km/h is about 49.7 and is sent as 50. The upper
    // limit is 10.0 mph; with the floor, zero is sent as 10.
    int speed = std::min(truncated(value * 10 * mphPerKmh + 0.5), 100);
    if (model.speedFloor) speed = std::max(speed, 10);
    return commandExchange(port, "\xA3" + fourDigits(speed), "\xB3");
  }
  // The integer division drops to a multiple of 5: 3.8 % gives 38, then 35.
  if (sameText(name, "incline"))
    return commandExchange(port, "\xA4" + fourDigits(truncated(value * 10) / 5 * 5), "\xB4");
  return false;
}

bool TTrackmasterTreadmillController::stopLoop() {
  port.purge();
  bool acknowledged = false;
  for (int attempt = 0; attempt < 3 && !acknowledged; ++attempt) {
    std::string reply;
    acknowledged = port.writeBytes("\xAA") == 1 && port.readBytes(reply, 1) == 1 && reply[0] == '\xBA';
    waitRetry();
  }
  return acknowledged;
}
