/*
 * Holds the libftdi context and the open state behind the FtdiDevice interface.
 */
#pragma once
// FtdiDevice on libftdi1: the first converter of FTDI's own vendor and product ids.
#include "FtdiDevice.h"

// Declared only, so users of the class need not include ftdi.h.
struct ftdi_context;

class LibFtdiDevice : public FtdiDevice {
 public:
  LibFtdiDevice();
  ~LibFtdiDevice() override;
  // Not copyable: two objects would close and free the same context.
  LibFtdiDevice(const LibFtdiDevice&) = delete;
  LibFtdiDevice& operator=(const LibFtdiDevice&) = delete;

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

 private:
  // Owned. Null if ftdi_new failed, which open reports as an error.
  ftdi_context* context;
  // Set only by a successful open; guards the other operations.
  bool opened = false;
  int readTimeout = 5000;  // ms
};
