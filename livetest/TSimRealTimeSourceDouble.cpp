/*
 * Hands the recording's name, format and pacing function to a new reader at each start, and can
 * try opening the same file beforehand.
 */
#include "TSimRealTimeSourceDouble.h"

#include <thread>

TSimRealTimeSourceDouble::TSimRealTimeSourceDouble(const std::string& fileName, int channelCount,
                                                   int sampleRate, double gain, int bytesPerSample,
                                                   int bitsPerSample, int headerOffset, Sleep sleep)
    : fileName(fileName),
      format{channelCount, sampleRate, gain, bytesPerSample, bitsPerSample, headerOffset},
      sleep(std::move(sleep)) {}

void TSimRealTimeSourceDouble::realTimeSleep(std::chrono::duration<double> time) {
  std::this_thread::sleep_for(time);
}

// The stream is local, so the file closes on return or on a throw, and a running replay is not
// disturbed.
void TSimRealTimeSourceDouble::checkRecording() const {
  std::ifstream file;
  TSimRealTimeSourceDoubleReader::openRecording(file, fileName, format);
}

std::unique_ptr<TSourceReader> TSimRealTimeSourceDouble::createReader(TSourceBuffer& queue) {
  return std::make_unique<TSimRealTimeSourceDoubleReader>(queue, fileName, format, sleep);
}
