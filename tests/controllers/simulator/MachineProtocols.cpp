/*
 * Builds the protocol functions that a SimulatedMachine calls again and again on its pending
 * bytes. A result without a value means wait for more bytes; otherwise the given length is removed
 * and the reply sent. Three machines share a lookup by first byte, while the KIP machine looks for
 * a closing mark.
 */
#include "MachineProtocols.h"

#include <map>

namespace {

// Commands told apart by their first byte: their length and right reply.
MachineProtocol byFirstByte(std::map<char, MachineCommand> commands) {
  return [commands = std::move(commands)](std::string_view pending) -> std::optional<MachineCommand> {
    if (pending.empty()) return std::nullopt;
    const auto found = commands.find(pending[0]);
    if (found == commands.end()) return MachineCommand{1, ""};
    // The first byte of an A3 command fixes its length at five, so with three bytes pending it
    // waits.
    if (pending.size() < found->second.length) return std::nullopt;
    return found->second;
  };
}

}  // namespace

MachineProtocol trackmasterProtocol(char model) {
  return byFirstByte({{'\xC0', {1, std::string("\xD0") + model}},
                      {'\xA1', {1, "\xB1"}},
                      {'\xA2', {1, "\xB2"}},
                      {'\xAA', {1, "\xBA"}},
                      {'\xA3', {5, "\xB3"}},
                      {'\xA4', {5, "\xB4"}}});
}

MachineProtocol parkerProtocol() {
  // Written as separate characters, since "\xD03" would be read as one escape.
  return byFirstByte({{'\xC0', {1, std::string{'\xD0', '3'}}},
                      {'\xA2', {1, "\xB2"}},
                      {'\xA8', {2, "\xB8\xBA"}},
                      {'\xA1', {11, "\xB1\xB3\xB4"}}});
}

MachineProtocol kipProtocol() {
  return [](std::string_view pending) -> std::optional<MachineCommand> {
    if (pending.empty()) return std::nullopt;
    if (pending[0] != ';') return MachineCommand{1, ""};
    const auto end = pending.find(':');
    if (end == std::string_view::npos) return std::nullopt;
    // Echoes the frame: in ";2ST17:" the colon is at 6, so seven bytes are taken and returned.
    return MachineCommand{end + 1, std::string(pending.substr(0, end + 1))};
  };
}

MachineProtocol inbraSportProtocol() {
  return byFirstByte({{'\xA0', {3, ""}}, {'\xAA', {1, ""}}});
}
