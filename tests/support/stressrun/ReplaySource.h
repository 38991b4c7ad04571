#pragma once
// An acquisition source that replays a recording as fast as it is read, one hand-over of
// 13 frames (52 ms at 250 Hz) at a time, as 13 leads of 10-bit counts at 250 Hz:
// - a recording in the demonstration layout (frames of 13 little-endian doubles in mV),
//   a lead whose median lies outside the middle half of the input range centred first (the
//   DC offset a DC-coupled recorder keeps and an AC-coupled amplifier removes), then
//   converted with the gain as the demonstration source converts it and looped;
// - a WFDB record (path without extension, its ".hea" beside it), its channels on the
//   first leads and the other leads at 0, converted as ecg_replay converts it.
// The driver thread reads it; the main thread may ask whether it has run out.
#include <atomic>
#include <filesystem>
#include <functional>
#include <vector>

#include "TSource.h"

class ReplaySource : public TSource {
 public:
  static constexpr int leads = 13;
  static constexpr int rate = 250;
  static constexpr int handOverFrames = 13;

  // At most `frameLimit` frames; throws std::runtime_error when the recording cannot be read.
  ReplaySource(const std::filesystem::path& recording, double gain, long frameLimit);

  void start() override { running = true; }
  bool isHealthy() const override { return running; }
  int getStatus() const override { return 0; }
  // One whole hand-over, or nothing once none is left.
  int available() const override;
  int read(char* buffer, int count) override;
  void stop() override { running = false; }
  int getChannelCount() const override { return leads; }
  int getSampleRate() const override { return rate; }
  int getBytesPerSample() const override { return 2; }
  int getBitsPerSample() const override { return 10; }

  // No whole hand-over is left.
  bool isExhausted() const { return exhausted; }

 private:
  // Fills the next hand-over; false when the recording or the limit ends first.
  bool prepare();

  std::function<int(short* frames, int count)> next;  // counts, `leads` per frame
  std::vector<short> handOver;
  long frameLimit;
  long prepared = 0;
  std::atomic<bool> running = false;
  std::atomic<bool> exhausted = false;
};
