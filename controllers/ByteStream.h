#pragma once
// Internal. The byte stream under the drivers' framing; SerialPort is its transport.
#include <chrono>
#include <string>
#include <string_view>

class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // The number of bytes written, fewer when the time-out ended, or -1 when the transfer failed.
  virtual int writeBytes(std::string_view bytes) = 0;
  // Reads up to `count` bytes into `bytes`: their number, fewer when the time-out ended, or -1
  // when the transfer failed.
  virtual int readBytes(std::string& bytes, int count) = 0;
  // The same, giving up after `wait`.
  virtual int readBytesWithin(std::string& bytes, int count, std::chrono::milliseconds wait) = 0;
  // Waits until what was written has gone out, then discards what waits to be read.
  virtual void purge() = 0;
};
