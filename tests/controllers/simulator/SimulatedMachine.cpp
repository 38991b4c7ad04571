/*
 * Plays the machine on a thread of its own, which reads the driver's bytes, cuts them into
 * commands through the protocol, records them and writes the scripted replies. The test's thread
 * and this one share the script, the records and the stop flag under one mutex. Late replies are
 * queued and sent from the same loop.
 */
#include "SimulatedMachine.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

SimulatedMachine::SimulatedMachine(MachineProtocol protocol) : protocol_(std::move(protocol)) {
  master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
    throw std::runtime_error("posix_openpt failed");
  slavePath_ = ptsname(master_);
  slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) throw std::runtime_error("cannot open " + slavePath_);
  // Started last, since the thread uses the master handle at once.
  thread_ = std::thread(&SimulatedMachine::run, this);
}

SimulatedMachine::~SimulatedMachine() {
  hangUp();
  close(slave_);
}

void SimulatedMachine::script(std::vector<Answer> answers) {
  std::lock_guard lock(mutex_);
  script_ = std::move(answers);
}

void SimulatedMachine::answerLateBy(std::chrono::milliseconds delay) {
  std::lock_guard lock(mutex_);
  lateBy_ = delay;
}

std::vector<ReceivedCommand> SimulatedMachine::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<std::string> SimulatedMachine::commands() const {
  std::vector<std::string> commands;
  // The lock is taken inside received(), so it must not be taken here as well: the mutex is not
  // recursive.
  for (const ReceivedCommand& command : received()) commands.push_back(command.bytes);
  return commands;
}

void SimulatedMachine::clear() {
  std::lock_guard lock(mutex_);
  received_.clear();
}

bool SimulatedMachine::waitFor(const std::function<bool(const std::vector<ReceivedCommand>&)>& test,
                               std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The test runs with the mutex held, so it must not call received() or commands().
  return changed_.wait_for(lock, timeout, [&] { return test(received_); });
}

void SimulatedMachine::hangUp() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  // Joined outside the lock, because the thread needs the mutex to see the flag. The handle is
  // closed only after the thread has stopped using it, and a second call, as from the destructor,
  // does nothing more.
  if (thread_.joinable()) thread_.join();
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void SimulatedMachine::run() {
  char buffer[256];
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
    }
    sendDue();
    pollfd entry{master_, POLLIN, 0};
    // The 5 ms limit lets the loop notice a stop request or a due late reply while the driver is
    // silent.
    if (poll(&entry, 1, 5) <= 0) continue;
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n > 0) take(std::string_view(buffer, std::size_t(n)));
  }
}

void SimulatedMachine::take(std::string_view bytes) {
  std::lock_guard lock(mutex_);
  pending_ += bytes;
  // One read may bring several commands or part of one; what is left over stays pending for the
  // next read.
  while (auto command = protocol_(pending_)) {
    received_.push_back({pending_.substr(0, command->length), SimClock::now()});
    pending_.erase(0, command->length);
    Answer answer = Answer::Right;
    // Every command taken uses up one answer, even one that has no reply.
    if (!script_.empty()) {
      answer = script_.front();
      script_.erase(script_.begin());
    }
    std::string reply = command->reply;
    if (answer == Answer::Wrong)
      for (char& c : reply) c = static_cast<char>(c ^ 0x0F);
    if (answer == Answer::Silent) reply.clear();
    // A one-byte reply becomes empty here, which the driver cannot tell from silence.
    if (answer == Answer::Short && !reply.empty()) reply.pop_back();
    if (answer == Answer::Late)
      late_.emplace_back(SimClock::now() + lateBy_, reply);
    else
      this->reply(reply);
  }
  changed_.notify_all();
}

void SimulatedMachine::sendDue() {
  std::lock_guard lock(mutex_);
  const auto now = SimClock::now();
  // Looks at the front alone, so replies leave in the order their commands came.
  while (!late_.empty() && late_.front().first <= now) {
    reply(late_.front().second);
    late_.erase(late_.begin());
  }
}

// Both callers already hold the mutex, so it is not locked here.
void SimulatedMachine::reply(const std::string& bytes) {
  if (!bytes.empty() && write(master_, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
    throw std::runtime_error("reply not written");
}
