#pragma once
// Demonstration source: replays a recording of physical values stored as doubles
// ("demo.ecg": 13 leads at 250 frames/s in mV) as the counts of a converter whose full
// scale is the gain, in real time and in a loop. The constructor opens nothing; each
// start replays from the first frame.
#include <string>

#include "TQueuedSource.h"
#include "TSimRealTimeSourceDoubleReader.h"

class TSimRealTimeSourceDouble : public TQueuedSource {
 public:
  using Sleep = TSimRealTimeSourceDoubleReader::Sleep;

  // `sleep` paces the replay; by default the thread sleeps in real time.
  TSimRealTimeSourceDouble(const std::string& fileName, int channelCount, int sampleRate, double gain,
                           int bytesPerSample, int bitsPerSample, int headerOffset,
                           Sleep sleep = realTimeSleep);

  int getChannelCount() const override { return format.channelCount; }
  int getSampleRate() const override { return format.sampleRate; }
  int getBytesPerSample() const override { return format.bytesPerSample; }
  int getBitsPerSample() const override { return format.bitsPerSample; }

  static void realTimeSleep(std::chrono::duration<double> time);

  // Opens the recording as a start would and closes it; throws the same failures.
  void checkRecording() const;

 protected:
  std::unique_ptr<TSourceReader> createReader(TSourceBuffer& queue) override;

 private:
  std::string fileName;
  TSimRealTimeSourceDoubleReader::Format format;
  Sleep sleep;
};
