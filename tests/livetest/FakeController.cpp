/*
 * Logs each command, refused ones included, and answers false when failing equals its name,
 * without the value.
 */
#include "FakeController.h"

#include "TextFormat.h"

bool FakeController::SetParam(const char* name, double value) {
  calls.push_back(std::string(name) + " " + text::formatG(value));
  return failing != name;
}

bool FakeController::answer(const std::string& call) {
  calls.push_back(call);
  return failing != call;
}
