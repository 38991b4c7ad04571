/*
 * Runs a command queue on one thread and shares its state under a single mutex and condition
 * variable. The constructor starts the thread and waits for the controller; send() queues, run()
 * takes the commands one at a time, and the destructor waits until the controller is freed. A
 * failed command sets dropped, empties the queue and posts delivered() to the thread that owns
 * context.
 */
#include "MachineLink.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>

#include <chrono>
#include <exception>

#include "TErgoController.h"
#include "TErgoProtocol.h"

namespace {

// Waits for `done` under `lock`, running meanwhile the calls that the library hands to the
// application's thread (the test controller shows its boxes there), and nothing else.
template <class Done>
void waitServing(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Done done) {
  while (!done()) {
    // Posted calls do not signal the condition, so the wait ends every 10 ms to serve them.
    changed.wait_for(lock, std::chrono::milliseconds(10));
    // Released so that the command thread can report its progress while a served call runs.
    lock.unlock();
    if (QCoreApplication* application = QCoreApplication::instance())
      QCoreApplication::sendPostedEvents(application, QEvent::MetaCall);
    lock.lock();
  }
}

}  // namespace

MachineLink::MachineLink(Make make, Free free, bool takesLoads)
    : free(std::move(free)), loads(takesLoads), context(std::make_unique<QObject>()) {
  std::exception_ptr failure;
  bool made = false;
  thread = std::thread([this, &make, &failure, &made] {
    TErgoController* built = nullptr;
    try {
      built = make();
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(mutex);
      controller = built;
      if (built) machineKind = built->kind;
      made = true;
      changed.notify_all();
    }
    if (built) run();
  });
  std::unique_lock lock(mutex);
  waitServing(lock, changed, [&made] { return made; });
  lock.unlock();
  // The destructor does not run after a throwing constructor, and destroying a std::thread that is
  // still joinable ends the program.
  if (failure) {
    thread.join();
    std::rethrow_exception(failure);
  }
}

MachineLink::~MachineLink() {
  std::unique_lock lock(mutex);
  ending = true;
  changed.notify_all();
  waitServing(lock, changed, [this] { return !controller; });
  lock.unlock();
  thread.join();
}

void MachineLink::send(Command command) {
  std::lock_guard lock(mutex);
  if (dropped) return;
  queue.push_back(std::move(command));
  changed.notify_all();
}

bool MachineLink::fits(int protocolType) const {
  // Read without the lock: machineKind is set before the constructor returns and not changed
  // later.
  return !(protocolType == TErgoProtocol::treadmill && machineKind != 0) &&
         !(protocolType == TErgoProtocol::ergometer && (machineKind != 1 || !loads));
}

bool MachineLink::failed() const {
  std::lock_guard lock(mutex);
  return dropped;
}

bool MachineLink::idle() const {
  std::lock_guard lock(mutex);
  return queue.empty() && !busy;
}

void MachineLink::onFailure(std::function<void()> handler) {
  {
    std::lock_guard lock(mutex);
    failureHandler = std::move(handler);
  }
  if (failed()) delivered();
}

void MachineLink::finish() {
  std::unique_lock lock(mutex);
  waitServing(lock, changed, [this] { return queue.empty() && !busy; });
  lock.unlock();
  QCoreApplication::sendPostedEvents(context.get());
}

// The command thread: the commands in order, then the controller freed.
void MachineLink::run() {
  std::unique_lock lock(mutex);
  for (;;) {
    changed.wait(lock, [this] { return !queue.empty() || ending; });
    // Once ending is set, the commands still queued run first; the loop ends only on an empty
    // queue.
    if (queue.empty()) break;
    const Command command = std::move(queue.front());
    queue.pop_front();
    busy = true;
    // Unlocked during the command, so that send() and idle() do not wait for the machine.
    lock.unlock();
    const bool done = command(*controller);
    lock.lock();
    busy = false;
    if (!done) {
      dropped = true;
      queue.clear();
      QMetaObject::invokeMethod(
          context.get(), [this] { delivered(); }, Qt::QueuedConnection);
    }
    changed.notify_all();
  }
  lock.unlock();
  free(controller);
  lock.lock();
  controller = nullptr;
  changed.notify_all();
}

void MachineLink::delivered() {
  std::unique_lock lock(mutex);
  // Without a handler failureTold stays false, so a later onFailure() can still tell the failure.
  if (failureTold || !failureHandler) return;
  failureTold = true;
  const auto tell = failureHandler;
  // The handler runs unlocked because it may call back into the link, which locks the same mutex.
  lock.unlock();
  tell();
}
