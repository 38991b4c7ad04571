/*
 * Forwards an operation to the wrapped controller, then appends its text and outcome to the
 * command list in call order, and returns the controller's own result to the caller.
 */
#include "LoggingController.h"

#include "TextFormat.h"

LoggingController::LoggingController(TErgoController* machine) : machine(machine) {
  kind = machine->kind;
  variant = machine->variant;
}

LoggingController::~LoggingController() {
  TErgoController::freeController(machine);
}

bool LoggingController::SetParam(const char* name, double value) {
  return log(std::string("SetParam ") + name + " " + text::formatG(value), machine->SetParam(name, value));
}

bool LoggingController::log(const std::string& command, bool ok) {
  commands.push_back(ok ? command : command + " -> false");
  return ok;
}
