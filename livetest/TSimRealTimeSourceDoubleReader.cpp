/*
 * Replays a file of recorded doubles as though a converter were delivering them live. The
 * constructor checks the file; execute, on the reader thread, then repeats readFrame, convert and
 * the queue's put, and calls the injected sleep whenever the data runs too far ahead. Its only
 * clock is the sum of the sleeps it has asked for, compared with the playing time of the bytes
 * delivered. An exception from any of these steps leaves execute and marks the reader unhealthy.
 */
#include "TSimRealTimeSourceDoubleReader.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "ErgoError.h"
#include "Translation.h"

namespace {

constexpr int valueBytes = 8;
constexpr double maxLead = 0.025;  // seconds ahead of the sleep time before sleeping

// Builds the bits from the last byte down, so the result does not depend on the host's byte order.
// The unsigned cast keeps bytes from 0x80 up from sign-extending over the bits already gathered.
double littleEndianDouble(const char* bytes) {
  std::uint64_t bits = 0;
  for (int i = valueBytes - 1; i >= 0; --i) bits = bits << 8 | static_cast<unsigned char>(bytes[i]);
  return std::bit_cast<double>(bits);
}

}  // namespace

TSimRealTimeSourceDoubleReader::TSimRealTimeSourceDoubleReader(TSourceBuffer& queue,
                                                               const std::string& fileName,
                                                               const Format& format, Sleep sleep)
    : queue(queue), fileName(fileName), format(format), sleep(std::move(sleep)) {
  openRecording(file, fileName, format);
}

void TSimRealTimeSourceDoubleReader::openRecording(std::ifstream& file, const std::string& fileName,
                                                   const Format& format) {
  // Cleared so that an older error is not reported; if opening sets none, the message falls back
  // to EIO.
  errno = 0;
  file.open(fileName, std::ios::binary);
  if (!file)
    throw ErgoError(i18n::substitute(i18n::_("no se pudo abrir el archivo %s: %s"),
                                     {fileName, std::generic_category().message(errno ? errno : EIO)}));
  // A recording without a whole frame would be replayed without ever sleeping.
  file.seekg(0, std::ios::end);
  std::streamoff size = file.tellg();
  // With a header of 100 bytes and 2 channels a frame takes 16 bytes: 115 bytes are refused, 116
  // pass.
  if (size - format.headerOffset < static_cast<std::streamoff>(valueBytes) * format.channelCount)
    throw ErgoError(i18n::substitute(
        i18n::_("el archivo de demostración no contiene ninguna trama completa: %s"), {fileName}));
}

void TSimRealTimeSourceDoubleReader::execute(std::stop_token stop) {
  // Returning without a stop request makes run mark the reader dead.
  if (format.bytesPerSample != 1 && format.bytesPerSample != 2) return;
  std::vector<char> frame(static_cast<std::size_t>(valueBytes) * format.channelCount);
  std::vector<char> out(static_cast<std::size_t>(format.bytesPerSample) * format.channelCount);
  file.seekg(format.headerOffset);
  std::uint64_t deliveredBytes = 0;  // recording bytes
  double slept = 0.0;                // seconds
  const double bytesPerSecond = static_cast<double>(format.channelCount) * format.sampleRate * valueBytes;
  while (!stop.stop_requested()) {
    readFrame(frame);
    convert(frame, out);
    queue.put(out.data(), static_cast<int>(out.size()));
    deliveredBytes += frame.size();
    double dataTime = static_cast<double>(deliveredBytes) / bytesPerSecond;
    // With 2 channels at 500 frames/s a frame lasts 2 ms: 12 frames (24 ms) go out at once, and
    // the 13th brings the lead to 26 ms, which is slept whole.
    if (slept + maxLead < dataTime) {
      double lead = dataTime - slept;
      sleep(std::chrono::duration<double>(lead));
      slept += lead;
    }
  }
}

// The next whole frame; at the end of the recording, its first frame again.
void TSimRealTimeSourceDoubleReader::readFrame(std::vector<char>& frame) {
  auto size = static_cast<std::streamsize>(frame.size());
  if (file.read(frame.data(), size)) return;
  // The failed read leaves the stream's error bits set, and seekg and read would fail until they
  // are cleared. An incomplete frame at the end also lands here and is overwritten by the first
  // one.
  file.clear();
  file.seekg(format.headerOffset);
  if (!file.read(frame.data(), size))
    throw ErgoError("TSimRealTimeSourceDoubleReader : lectura fallida de " + fileName);
}

void TSimRealTimeSourceDoubleReader::convert(const std::vector<char>& frame, std::vector<char>& out) const {
  // For 16 bits half is 32768; with a gain of 5.0 an input of 2.5 becomes 16384, while 5.0 gives
  // 32768 and is limited to 32767.
  const double half = std::ldexp(1.0, format.bitsPerSample - 1);
  const double scale = half / format.gain;
  for (int c = 0; c < format.channelCount; ++c) {
    double x = littleEndianDouble(&frame[static_cast<std::size_t>(c) * valueBytes]) * scale;
    int sample = 0;
    // The limits come before the cast because converting an out-of-range double to int is
    // undefined. NaN fails both comparisons and stays 0.
    if (x < -half)
      sample = static_cast<int>(-half);
    else if (x > half - 1)
      sample = static_cast<int>(half - 1);
    else if (!std::isnan(x))
      sample = static_cast<int>(x);
    char* target = &out[static_cast<std::size_t>(c) * format.bytesPerSample];
    target[0] = static_cast<char>(sample & 0xFF);
    if (format.bytesPerSample == 2) target[1] = static_cast<char>((sample >> 8) & 0xFF);
  }
}
