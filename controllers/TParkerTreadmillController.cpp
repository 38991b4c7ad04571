/*
 * Exchanges fixed command bytes for fixed acknowledgements, and resends both stored set-points
 * whenever either one changes. The constructor needs a successful Check, otherwise it throws.
 */
#include "TParkerTreadmillController.h"

#include <algorithm>

#include "CommandExchange.h"
#include "DriverHelpers.h"

TParkerTreadmillController::TParkerTreadmillController(const std::string& portName) : port(portName, 4800) {
  port.openPort();
  if (!Check()) port.raiseLinkError();
}

bool TParkerTreadmillController::Check() {
  return commandExchange(port, "\xC0", std::string{'\xD0', '3'});
}

bool TParkerTreadmillController::Start() {
  // The speed limit turns this zero into 10, so the belt is set to 1.0 mph. Only the reply to the
  // start command decides the result.
  SetParam("speed", 0);
  SetParam("incline", 0);
  return commandExchange(port, "\xA2", "\xB2");
}

bool TParkerTreadmillController::Stop() {
  return commandExchange(port, "\xA8\xAA", "\xB8\xBA");
}

bool TParkerTreadmillController::Update() {
  return true;
}

bool TParkerTreadmillController::SetParam(const char* name, double value) {
  // 10 km/h is about 62.1 tenths of a mph and is stored as 62.
  if (sameText(name, "speed")) speed = std::clamp(truncated(value * 10 * mphPerKmh), 10, 100);
  if (sameText(name, "incline")) incline = truncated(value * 10);
  return commandExchange(port, "\xA1\xA3" + fourDigits(speed) + "\xA4" + fourDigits(incline), "\xB1\xB3\xB4");
}
