#pragma once
// Internal to the demonstration source: replays a recording of doubles (a header, then
// frames of channel-count little-endian doubles in the gain's unit) as converter counts,
// looping at its end and paced in real time: it delivers frames until it is more than
// 25 ms ahead of the time it has slept, then sleeps the whole lead.
#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "TSourceBuffer.h"
#include "TSourceReader.h"

class TSimRealTimeSourceDoubleReader : public TSourceReader {
 public:
  using Sleep = std::function<void(std::chrono::duration<double>)>;

  struct Format {
    int channelCount;
    int sampleRate;
    double gain;  // the value that is full scale
    int bytesPerSample;
    int bitsPerSample;
    int headerOffset;
  };

  // Opens the recording; throws a message naming it when it cannot be opened (with the
  // system's reason) or holds no whole frame.
  TSimRealTimeSourceDoubleReader(TSourceBuffer& queue, const std::string& fileName, const Format& format,
                                 Sleep sleep);

  // Opens the recording into `file` with the checks above.
  static void openRecording(std::ifstream& file, const std::string& fileName, const Format& format);

 protected:
  void execute(std::stop_token stop) override;

 private:
  void readFrame(std::vector<char>& frame);
  void convert(const std::vector<char>& frame, std::vector<char>& out) const;

  TSourceBuffer& queue;
  std::string fileName;
  std::ifstream file;
  Format format;
  Sleep sleep;
};
