/*
 * Sends each command as one framed text and waits for a reply of the same length through
 * commandExchange. The node address is refreshed by Start, so a changed setting takes effect there
 * and not at each command.
 */
#include "TKipMachinesController.h"

#include <algorithm>

#include "CommandExchange.h"
#include "DriverHelpers.h"
#include "LibrarySettings.h"

TKipMachinesController::TKipMachinesController(const std::string& portName) : port(portName, 4800) {
  port.openPort();
}

bool TKipMachinesController::Check() {
  return true;
}

bool TKipMachinesController::Start() {
  nodeId = librarySettings::read("controller/nodeID", "2");
  return send("GO");
}

bool TKipMachinesController::Stop() {
  return send("ST");
}

bool TKipMachinesController::Update() {
  return true;
}

bool TKipMachinesController::SetParam(const char* name, double value) {
  // A speed of 12.5 km/h becomes 125 and is sent as "V0125".
  if (sameText(name, "speed")) return send("V" + fourDigits(std::min(truncated(value * 10), 400)));
  if (sameText(name, "incline")) return send("E" + fourDigits(std::min(truncated(value * 10), 200)));
  if (sameText(name, "workload")) return send("N" + fourDigits(std::min(truncated(value), 800)));
  return false;
}

int TKipMachinesController::checksum(std::string_view frame, std::size_t length) {
  int sum = 0;
  // Skips the leading ";" and the last three characters, which are the two checksum digits and
  // ":".
  for (std::size_t i = 1; i + 4 <= length; ++i) sum += static_cast<unsigned char>(frame[i]);
  return sum % 256;
}

bool TKipMachinesController::send(const std::string& command) {
  std::string frame = ";" + std::string(1, nodeId.empty() ? '\0' : nodeId[0]) + command + "00:";
  const std::string digits = fourDigits(checksum(frame, frame.size()));
  // For "ST" on node 2 the sum is 50 + 83 + 84 = 217, whose last two digits turn ";2ST00:" into
  // ";2ST17:".
  frame.replace(frame.size() - 3, 2, digits.substr(2));
  return commandExchange(port, frame, int(frame.size()), [](std::string_view) { return true; });
}
