/*
 * Keeps main-thread Qt events flowing during tests and ends a run that hangs. A global environment
 * creates the application before the tests and destroys it after them; the waiting functions poll
 * it. The watchdog waits on its own thread, so it fires even while the main thread is blocked.
 */
#include "MainThread.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override { application = std::make_unique<QCoreApplication>(argc, argv); }
  void TearDown() override { application.reset(); }

 private:
  // QCoreApplication keeps referring to argc and argv, so they live as members beside it.
  int argc = 1;
  char name[14] = "test_livetest";
  char* argv[2] = {name, nullptr};
  std::unique_ptr<QCoreApplication> application;
};

const testing::Environment* const environment = testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

void processEventsFor(std::chrono::milliseconds time) {
  auto end = std::chrono::steady_clock::now() + time;
  // The extra second keeps the timeout behind `end`, so the predicate ends the wait.
  processEventsUntil([&] { return std::chrono::steady_clock::now() >= end; }, time + 1s);
}

// `thread` is the last member, so the mutex, condition and flag exist before the lambda uses them.
Watchdog::Watchdog(std::chrono::seconds limit, std::string what)
    : thread([this, limit, what = std::move(what)] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, limit, [this] { return done; })) {
          std::fprintf(stderr, "hung: %s\n", what.c_str());
          std::abort();
        }
      }) {}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mutex);
    done = true;
  }
  finished.notify_all();
  thread.join();
}
