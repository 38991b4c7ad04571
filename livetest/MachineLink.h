#pragma once
// The exercise machine driven from a thread of its own, so that nobody waits for it. Every
// call into the machine library runs there, in the order given: the controller's creation,
// its commands, and its freeing once the last command queued has ended. The library's
// time-outs and retries are its own: a silent machine holds its command thread, never the
// caller. A command that fails drops the machine: the commands queued behind it and those
// sent later are dropped unsent, and the failure is told once, in the thread that made the
// link (the main thread).
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QObject;
class TErgoController;

class MachineLink {
 public:
  using Make = std::function<TErgoController*()>;
  using Free = std::function<void(TErgoController*)>;
  // A command: true when the machine did it.
  using Command = std::function<bool(TErgoController&)>;

  // Runs `make` on the command thread and waits for it, rethrowing what it threw. While it
  // waits, calls that the library hands to the main thread (the test controller's boxes) are
  // served. A machine that does not take loads follows no cycle-ergometer protocol.
  MachineLink(Make make, Free free, bool takesLoads = true);
  // Frees the controller once every command queued has ended, and waits for that.
  ~MachineLink();
  MachineLink(const MachineLink&) = delete;
  MachineLink& operator=(const MachineLink&) = delete;

  // Whether the machine runs a protocol of `type`: a treadmill no cycle-ergometer protocol,
  // a cycle ergometer no treadmill protocol, and a machine that takes no loads no load.
  bool fits(int protocolType) const;
  bool takesLoads() const { return loads; }
  void send(Command command);
  bool failed() const;
  // Whether every command queued so far has ended.
  bool idle() const;
  // Main thread: `handler` hears of the failure, once; a failure that nobody has heard of yet
  // is told to it at once. Null hears nothing.
  void onFailure(std::function<void()> handler);
  // Main thread: returns once every command queued so far has ended, its failure told.
  void finish();

 private:
  void run();
  void delivered();

  Free free;
  bool loads;
  int machineKind = 0;
  TErgoController* controller = nullptr;
  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<Command> queue;
  bool busy = false;  // a command is running
  bool ending = false;
  bool dropped = false;
  bool failureTold = false;
  std::function<void()> failureHandler;
  std::unique_ptr<QObject> context;  // receives the outcomes in the main thread
  std::thread thread;
};
