#include "TWorkerThread.h"

#include <QMetaObject>
#include <QObject>

TWorkerThread::TWorkerThread() : context(std::make_unique<QObject>()) {}

// Dropping the context also drops the queued calls that it has not received yet.
TWorkerThread::~TWorkerThread() = default;

void TWorkerThread::start() {
  if (thread.joinable() || ended) return;
  thread = std::thread([this] {
    try {
      execute();
    } catch (...) {
    }
    std::lock_guard lock(mutex);
    ended = true;
    changed.notify_all();
  });
}

void TWorkerThread::waitFor() {
  if (!thread.joinable()) return;
  std::unique_lock lock(mutex);
  while (!ended) {
    if (pending) {
      lock.unlock();
      serve();
      lock.lock();
    } else {
      changed.wait(lock);
    }
  }
  lock.unlock();
  thread.join();
}

void TWorkerThread::synchronize(const std::function<void()>& call) {
  std::unique_lock lock(mutex);
  pending = &call;
  served = false;
  changed.notify_all();
  lock.unlock();
  QMetaObject::invokeMethod(
      context.get(), [this] { serve(); }, Qt::QueuedConnection);
  lock.lock();
  changed.wait(lock, [this] { return served; });
  auto error = std::exchange(failure, nullptr);
  lock.unlock();
  if (error) std::rethrow_exception(error);
}

// Runs the pending call, if any. A call that opens a nested event loop may see this
// again: the call is taken before it runs, so it runs once.
void TWorkerThread::serve() {
  std::unique_lock lock(mutex);
  if (!pending) return;
  auto call = std::exchange(pending, nullptr);
  lock.unlock();
  std::exception_ptr error;
  try {
    (*call)();
  } catch (...) {
    error = std::current_exception();
  }
  lock.lock();
  failure = error;
  served = true;
  changed.notify_all();
}
