/*
 * Holds the one timing record that the serial code shares; setting it replaces all three values
 * together.
 */
#include "SerialTiming.h"

#include <thread>

namespace {

SerialTiming currentTiming;

}  // namespace

const SerialTiming& serialTiming() {
  return currentTiming;
}

void setSerialTiming(const SerialTiming& timing) {
  currentTiming = timing;
}

void waitRetry() {
  std::this_thread::sleep_for(currentTiming.retryWait);
}
