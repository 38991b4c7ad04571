#pragma once
// The ECG amplifier behind FtdiDevice, for tests. It answers the rate probe at its own
// rate ("baudrate=<rate>\r\n") and garbled at other rates, sends a 6-byte challenge
// after the start command, checks the answer with the given rule and, once it is
// accepted, streams its raw frames in a loop at 250 frames/s until the stop command.
// Read time-outs pass at once when no byte can come; a byte that is due comes in real time.
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "FtdiDevice.h"
#include "TUSBChallenge.h"

class SimulatedAmplifier : public FtdiDevice {
 public:
  using RawFrame = std::vector<int>;  // ten samples, -512..511

  SimulatedAmplifier(int rate, std::vector<RawFrame> frames,
                     TUSBChallenge rule = TUSBChallenge(TUSBChallenge::defaultKey));

  // Test controls, from any thread.
  void unplug();                       // every operation fails from now on
  void silence();                      // the stream stops
  void setAbsent() { absent = true; }  // open fails
  void setStreamPrefix(std::vector<std::uint8_t> bytes) { prefix = std::move(bytes); }
  void setExtraCharacterReplies(int count) { extraCharacterReplies = count; }
  int baudRate();
  int probeCount();
  bool answerAccepted();
  int stopCount();

  int open(int index) override;
  int close() override;
  int read(std::uint8_t* buffer, int count, int& received) override;
  int write(const std::uint8_t* data, int count, int& written) override;
  int setBaudRate(int bitsPerSecond) override;
  int setDataCharacteristics(int wordLength, int stopBits, int parity) override;
  int setFlowControl(int flowControl, std::uint8_t xon, std::uint8_t xoff) override;
  int purge(int mask) override;
  int setTimeouts(int readMilliseconds, int writeMilliseconds) override;
  int setUsbParameters(int inTransferSize, int outTransferSize) override;

  static constexpr int failure = 4;
  static constexpr TUSBChallenge::Bytes challenge = {200, 237, 18, 55, 92, 129};

 private:
  using Clock = std::chrono::steady_clock;

  int status();  // failure when unplugged or not open; under the lock
  void receive(std::uint8_t byte);
  void queueDueFrames();

  std::mutex mutex;
  const int rate;
  const std::vector<RawFrame> frames;
  const TUSBChallenge rule;
  bool absent = false;
  bool opened = false;
  bool unplugged = false;
  int currentRate = 0;
  int readTimeout = 0;
  int probes = 0;
  int extraCharacterReplies = 0;
  int stops = 0;
  std::vector<std::uint8_t> prefix;
  std::deque<std::uint8_t> output;   // bytes waiting to be read
  std::vector<std::uint8_t> answer;  // bytes of the answer received so far
  bool awaitingAnswer = false;
  bool accepted = false;
  bool streaming = false;
  Clock::time_point streamStart;
  long framesQueued = 0;
};
