/*
 * Plays the device side of a serial conversation in memory. Bytes written go one by one through a
 * small command interpreter, which queues its replies in `output`; reads drain that queue after
 * topping it up with the frames due by the clock. One mutex guards this shared state between the
 * reading thread and a test that unplugs or silences the device. Frames flow only after a start
 * command and an accepted answer.
 */
#include "SimulatedAmplifier.h"

#include <thread>

namespace {

constexpr int framesPerSecond = 250;

}  // namespace

SimulatedAmplifier::SimulatedAmplifier(int rate, std::vector<RawFrame> frames, TUSBChallenge rule)
    : rate(rate), frames(std::move(frames)), rule(std::move(rule)) {}

void SimulatedAmplifier::unplug() {
  std::lock_guard lock(mutex);
  unplugged = true;
}

void SimulatedAmplifier::silence() {
  std::lock_guard lock(mutex);
  streaming = false;
}

int SimulatedAmplifier::baudRate() {
  std::lock_guard lock(mutex);
  return currentRate;
}

int SimulatedAmplifier::probeCount() {
  std::lock_guard lock(mutex);
  return probes;
}

bool SimulatedAmplifier::answerAccepted() {
  std::lock_guard lock(mutex);
  return accepted;
}

int SimulatedAmplifier::stopCount() {
  std::lock_guard lock(mutex);
  return stops;
}

// Takes no lock itself: the callers hold the mutex, which is not recursive.
int SimulatedAmplifier::status() {
  return opened && !unplugged ? 0 : failure;
}

int SimulatedAmplifier::open(int index) {
  std::lock_guard lock(mutex);
  if (absent || unplugged || index != 0) return failure;
  opened = true;
  return 0;
}

int SimulatedAmplifier::close() {
  std::lock_guard lock(mutex);
  // Taken before `opened` is cleared, so a second close reports failure.
  int result = status();
  opened = false;
  return result;
}

int SimulatedAmplifier::read(std::uint8_t* buffer, int count, int& received) {
  received = 0;
  auto deadline = Clock::now() + std::chrono::milliseconds(readTimeout);
  std::unique_lock lock(mutex);
  while (received < count) {
    if (status() != 0) return failure;
    queueDueFrames();
    while (received < count && !output.empty()) {
      buffer[received++] = output.front();
      output.pop_front();
    }
    // Running out of time is not an error: the call returns 0 and `received` tells how many bytes
    // came.
    if (received == count || !streaming || Clock::now() >= deadline) break;
    // Released while sleeping so that other threads can write, unplug or silence; the next pass
    // checks the status again.
    lock.unlock();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lock.lock();
  }
  return 0;
}

int SimulatedAmplifier::write(const std::uint8_t* data, int count, int& written) {
  written = 0;
  std::lock_guard lock(mutex);
  if (status() != 0) return failure;
  for (; written < count; ++written) receive(data[written]);
  return 0;
}

void SimulatedAmplifier::receive(std::uint8_t byte) {
  // Until the answer is complete every byte belongs to it, even one equal to a command code.
  if (awaitingAnswer) {
    answer.push_back(byte);
    if (answer.size() < challenge.size()) return;
    awaitingAnswer = false;
    TUSBChallenge::Bytes reply{};
    std::copy(answer.begin(), answer.end(), reply.begin());
    accepted = rule.accepts(challenge, reply);
    // A refused answer starts no stream; another attempt needs a new start command and a full
    // answer.
    if (!accepted) return;
    streaming = true;
    streamStart = Clock::now();
    framesQueued = 0;
    output.insert(output.end(), prefix.begin(), prefix.end());
    return;
  }
  switch (byte) {
    case 0x0F: {
      ++probes;
      std::string reply = "baudrate=" + std::to_string(rate) + "\r\n";
      if (extraCharacterReplies > 0) {
        --extraCharacterReplies;
        // The space goes before the line end: "baudrate=9600 \r\n" at a rate of 9600.
        reply.insert(reply.size() - 2, " ");
      }
      // `currentRate` begins at 0, so replies are garbled until the matching rate is set. The line
      // end is changed too: '\r' becomes 'W'.
      if (currentRate != rate)
        for (char& c : reply) c = static_cast<char>(c ^ 0x5A);  // what a wrong rate makes of it
      output.insert(output.end(), reply.begin(), reply.end());
      break;
    }
    case 0x01:
      output.insert(output.end(), challenge.begin(), challenge.end());
      answer.clear();
      awaitingAnswer = true;
      accepted = false;
      break;
    case 0x0E:
      ++stops;
      // Bytes already queued stay readable after the stop.
      streaming = false;
      break;
    default:
      break;
  }
}

void SimulatedAmplifier::queueDueFrames() {
  // An empty frame list would make the modulo below divide by zero.
  if (!streaming || frames.empty()) return;
  auto elapsed = std::chrono::duration<double>(Clock::now() - streamStart).count();
  // Counted from the stream's start, so late reads catch up without drift. The 1 makes the first
  // frame due at once: after 0.1 s, 26 frames are due.
  auto due = static_cast<long>(elapsed * framesPerSecond) + 1;
  for (; framesQueued < due; ++framesQueued) {
    const RawFrame& frame = frames[framesQueued % frames.size()];
    for (int channel = 0; channel < static_cast<int>(frame.size()); ++channel) {
      // Shifts -512..511 to 0..1023, ten bits sent as channel and top two bits, then the low
      // eight. Channel 3 with sample 100 gives 612, sent as 0x32 0x64.
      int code = frame[channel] + 512;
      output.push_back(static_cast<std::uint8_t>(channel << 4 | (code >> 8 & 0x03)));
      output.push_back(static_cast<std::uint8_t>(code & 0xFF));
    }
  }
}

int SimulatedAmplifier::setBaudRate(int bitsPerSecond) {
  std::lock_guard lock(mutex);
  if (status() != 0) return failure;
  currentRate = bitsPerSecond;
  return 0;
}

int SimulatedAmplifier::setDataCharacteristics(int, int, int) {
  std::lock_guard lock(mutex);
  return status();
}

int SimulatedAmplifier::setFlowControl(int, std::uint8_t, std::uint8_t) {
  std::lock_guard lock(mutex);
  return status();
}

int SimulatedAmplifier::purge(int mask) {
  std::lock_guard lock(mutex);
  if (status() != 0) return failure;
  if (mask & purgeReceive) {
    // Frames due by now are queued first so that they are discarded too; otherwise the next read
    // would still deliver them.
    queueDueFrames();
    output.clear();
  }
  return 0;
}

int SimulatedAmplifier::setTimeouts(int readMilliseconds, int) {
  std::lock_guard lock(mutex);
  if (status() != 0) return failure;
  readTimeout = readMilliseconds;
  return 0;
}

int SimulatedAmplifier::setUsbParameters(int, int) {
  std::lock_guard lock(mutex);
  return status();
}
