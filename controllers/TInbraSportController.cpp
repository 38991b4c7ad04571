/*
 * Hands the set-points to a streaming worker and reports success without a reply from the machine;
 * only Stop can return false, when its byte was not written.
 */
#include "TInbraSportController.h"

TInbraSportController::TInbraSportController(const std::string& portName) : thread(portName) {}

bool TInbraSportController::Check() {
  return true;
}

bool TInbraSportController::Start() {
  thread.start();
  return true;
}

bool TInbraSportController::Stop() {
  return thread.sendStop();
}

bool TInbraSportController::Update() {
  return true;
}

bool TInbraSportController::SetParam(const char* name, double value) {
  thread.setParam(name, value, variant);
  return true;
}
