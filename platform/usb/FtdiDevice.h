#pragma once
// Byte-level operations on a USB serial converter of the FTDI family. Every operation
// returns a status: 0 on success, non-zero on failure.
#include <cstdint>

class FtdiDevice {
 public:
  static constexpr int purgeReceive = 1;
  static constexpr int purgeTransmit = 2;

  virtual ~FtdiDevice() = default;

  // Opens the index-th device found.
  virtual int open(int index) = 0;
  virtual int close() = 0;
  // Waits until `count` bytes have come or the read time-out has passed; `received`
  // tells how many came.
  virtual int read(std::uint8_t* buffer, int count, int& received) = 0;
  virtual int write(const std::uint8_t* data, int count, int& written) = 0;
  virtual int setBaudRate(int bitsPerSecond) = 0;
  // Word length 7 or 8; stop bits code 0 (one), 1 (one and a half), 2 (two); parity code
  // 0 none, 1 odd, 2 even, 3 mark, 4 space.
  virtual int setDataCharacteristics(int wordLength, int stopBits, int parity) = 0;
  // Flow control code 0: none.
  virtual int setFlowControl(int flowControl, std::uint8_t xon, std::uint8_t xoff) = 0;
  // A mask of purgeReceive and purgeTransmit.
  virtual int purge(int mask) = 0;
  virtual int setTimeouts(int readMilliseconds, int writeMilliseconds) = 0;
  // USB transfer sizes in bytes; 0 leaves a size as it is.
  virtual int setUsbParameters(int inTransferSize, int outTransferSize) = 0;
};
