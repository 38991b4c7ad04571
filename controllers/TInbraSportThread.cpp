/*
 * Repeats the latest set-points from a worker thread, while setParam only stores them in atomics
 * for the next frame. Stopping is final: endRequested is never cleared, so a later start does
 * nothing.
 */
#include "TInbraSportThread.h"

#include <algorithm>
#include <chrono>

#include "DriverHelpers.h"
#include "SerialTiming.h"

TInbraSportThread::TInbraSportThread(const std::string& portName) : port(portName, 9600) {
  port.openPort();
}

TInbraSportThread::~TInbraSportThread() {
  endWorker();
}

void TInbraSportThread::start() {
  std::lock_guard lock(mutex);
  if (!endRequested && !worker.joinable()) worker = std::thread(&TInbraSportThread::Execute, this);
}

bool TInbraSportThread::setParam(const char* name, double value, int variant) {
  if (sameText(name, "speed")) {
    const int factor = variant != 0 ? 15 : 10;
    // At 10 km/h factor 10 gives 100 + 1 = 101 and factor 15 gives 151; zero becomes 1, and larger
    // results stop at 255.
    speed = std::clamp(std::min(truncated(value * factor) + 1, 40 * factor), 0, 255);
    return true;
  }
  if (sameText(name, "incline")) {
    incline = std::clamp(truncated(value * 2), 0, 255);
    return true;
  }
  return false;
}

bool TInbraSportThread::sendStop() {
  // The worker is joined first, so that no frame can follow or interleave with the stop byte.
  endWorker();
  port.purge();
  bool written = false;
  for (int attempt = 0; attempt < 3 && !written; ++attempt) {
    written = port.writeBytes("\xAA") == 1;
    waitRetry();
  }
  return written;
}

void TInbraSportThread::Execute() {
  std::string frame("\xA0\0\0", 3);
  std::unique_lock lock(mutex);
  while (!endRequested) {
    frame[1] = static_cast<char>(speed.load());
    frame[2] = static_cast<char>(incline.load());
    port.purge();
    port.writeBytes(frame);
    wake.wait_for(lock, std::chrono::milliseconds(100), [this] { return endRequested; });
  }
}

void TInbraSportThread::endWorker() {
  {
    // The lock is released before the join, because the worker needs the mutex to leave its wait.
    std::lock_guard lock(mutex);
    endRequested = true;
  }
  wake.notify_all();
  if (worker.joinable()) worker.join();
}
