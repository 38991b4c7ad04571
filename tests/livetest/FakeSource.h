#pragma once
// A source the test feeds by hand: 13 leads at 250 frames/s. It can fail to start,
// turn unhealthy, claim more bytes than it has, or deliver without end.
#include <atomic>
#include <functional>

#include "TSource.h"
#include "TSourceBuffer.h"

class FakeSource : public TSource {
 public:
  static constexpr int channels = 13;
  static constexpr int frameBytes = channels * 2;

  // Puts `count` frames whose every sample is `value`.
  void putFrames(int count, short value);
  void putBytes(const std::vector<char>& bytes) { queue.put(bytes.data(), static_cast<int>(bytes.size())); }

  void start() override;
  bool isHealthy() const override { return running && healthy; }
  int getStatus() const override { return 0; }
  int available() const override;
  int read(char* buffer, int count) override;
  void stop() override;
  int getChannelCount() const override { return channels; }
  int getSampleRate() const override { return 250; }
  int getBytesPerSample() const override { return 2; }
  int getBitsPerSample() const override { return 10; }

  std::function<void()> onStart;  // runs inside start, may throw
  std::atomic<bool> healthy = true;
  std::atomic<bool> endless = false;  // every read fills the buffer with frames of 1
  std::atomic<int> overstated = 0;    // bytes claimed beyond those waiting
  std::atomic<int> reads = 0;
  std::atomic<int> starts = 0;
  std::atomic<int> stops = 0;

 private:
  std::atomic<bool> running = false;
  TSourceBuffer queue;
};
