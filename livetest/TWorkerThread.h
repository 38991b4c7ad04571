#pragma once
// A thread whose work hands calls over to the thread that created the object (the main
// thread): each call is queued to that thread's Qt event loop and the worker waits until
// it has run there. waitFor, in the main thread, keeps serving the worker's calls while
// it waits, so ending a worker never deadlocks on a pending call.
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;

class TWorkerThread {
 public:
  // A derived class ends the thread in its own destructor (terminate, then waitFor).
  virtual ~TWorkerThread();
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  // Runs execute() in a new thread; a thread runs once.
  void start();
  // Asks execute() to end.
  void terminate() { terminated = true; }
  bool isTerminated() const { return terminated; }
  // Main thread: returns when execute() has returned (at once when never started).
  void waitFor();

 protected:
  TWorkerThread();
  virtual void execute() = 0;
  // Worker: runs `call` in the main thread and waits for it; rethrows what it threw.
  void synchronize(const std::function<void()>& call);

 private:
  void serve();

  std::atomic<bool> terminated = false;
  std::mutex mutex;
  std::condition_variable changed;
  const std::function<void()>* pending = nullptr;  // a call waiting for the main thread
  bool served = false;
  std::exception_ptr failure;
  bool ended = false;
  std::unique_ptr<QObject> context;  // receives the queued calls in the main thread
  std::thread thread;
};
