#pragma once
// The test program's main thread as the owner of a Qt event loop (a QCoreApplication
// exists for the whole run), and a watchdog for tests that could hang.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

using namespace std::chrono_literals;

// Serves the main thread's events until `done` holds or the time passes; returns done().
bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 30s);
// Serves the main thread's events for the given time.
void processEventsFor(std::chrono::milliseconds time);

// Aborts the test program with `what` unless destroyed within the time.
class Watchdog {
 public:
  Watchdog(std::chrono::seconds limit, std::string what);
  ~Watchdog();

 private:
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  std::thread thread;
};
