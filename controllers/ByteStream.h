#pragma once
// Internal. The byte stream under the drivers' framing; SerialPort is its transport.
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
  // Discards what waits in the transmit and receive queues.
  virtual void purge() = 0;
};
