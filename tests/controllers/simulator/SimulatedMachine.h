#pragma once
// An exercise machine on the master side of a pseudo-terminal pair made for the test; the
// driver under test opens slavePath() with its real termios code. The machine takes the
// commands its protocol recognises, answers each as the script says (the right reply once
// the script is used up) and records every command with the time it arrived.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

using SimClock = std::chrono::steady_clock;

// How the machine answers a command: rightly, with every reply byte wrong, not at all, without
// the reply's last byte, or rightly but late (after the delay set by answerLateBy).
enum class Answer { Right, Wrong, Silent, Short, Late };

// A command at the front of the bytes received: its length and its right reply.
struct MachineCommand {
  std::size_t length;
  std::string reply;
};

// Recognises the command at the front of the pending bytes; nullopt while it is incomplete.
using MachineProtocol = std::function<std::optional<MachineCommand>(std::string_view pending)>;

struct ReceivedCommand {
  std::string bytes;
  SimClock::time_point time;
};

class SimulatedMachine {
 public:
  explicit SimulatedMachine(MachineProtocol protocol);
  ~SimulatedMachine();
  SimulatedMachine(const SimulatedMachine&) = delete;
  SimulatedMachine& operator=(const SimulatedMachine&) = delete;

  const std::string& slavePath() const { return slavePath_; }
  // The master side, whose termios are the slave's.
  int masterHandle() const { return master_; }

  // The answers to the next commands, in order.
  void script(std::vector<Answer> answers);
  // How long after its command a late reply comes.
  void answerLateBy(std::chrono::milliseconds delay);
  std::vector<ReceivedCommand> received() const;
  std::vector<std::string> commands() const;
  // Forgets what was received so far.
  void clear();
  // Waits until a received command satisfies the test; false after the time-out.
  bool waitFor(const std::function<bool(const std::vector<ReceivedCommand>&)>& test,
               std::chrono::milliseconds timeout = std::chrono::seconds(2));
  // Closes the master side: from then on the driver's transfers fail.
  void hangUp();

 private:
  void run();
  void take(std::string_view bytes);
  void reply(const std::string& bytes);
  // Writes the late replies that are due.
  void sendDue();

  MachineProtocol protocol_;
  int master_ = -1;
  int slave_ = -1;  // held so the master never reads a hang-up between driver opens
  std::string slavePath_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::string pending_;
  std::vector<Answer> script_;
  std::vector<ReceivedCommand> received_;
  std::chrono::milliseconds lateBy_{0};
  std::vector<std::pair<SimClock::time_point, std::string>> late_;
  bool stopping_ = false;
  std::thread thread_;
};
