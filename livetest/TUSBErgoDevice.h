#pragma once
// The ECG amplifier on its USB serial converter: opening and configuring it, the
// baud-rate probe, and the start (with its challenge) and stop commands.
#include <cstdint>
#include <memory>
#include <random>

#include "FtdiDevice.h"
#include "TUSBChallenge.h"

struct TUSBDeviceDescription {
  int channelCount = 0;  // raw channels
  int sampleRate = 0;
  int bytesPerSample = 0;
  int bitsPerSample = 0;
  double rangeMinimum = 0.0;
  double rangeMaximum = 0.0;
};

class TUSBErgoDevice {
 public:
  static constexpr int readTimeout = 3000;  // ms, also the write time-out

  // The first converter found through libftdi.
  TUSBErgoDevice();
  // Opens and configures the device, probing its rate; throws when it cannot be opened.
  explicit TUSBErgoDevice(std::unique_ptr<FtdiDevice> ftdi);
  ~TUSBErgoDevice();
  TUSBErgoDevice(const TUSBErgoDevice&) = delete;
  TUSBErgoDevice& operator=(const TUSBErgoDevice&) = delete;

  TUSBDeviceDescription getDescription() const { return description; }
  // Sets the first rate whose probe reply confirms it, else 750000 bit/s.
  void probeBaudRate();
  void startAcquisition();
  void stopAcquisition();
  // Bytes received, retrying a failed read up to ten calls in all.
  int read(std::uint8_t* buffer, int count);

 private:
  bool confirmsRate(int rate);
  bool writeByte(std::uint8_t byte);

  std::unique_ptr<FtdiDevice> device;
  TUSBDeviceDescription description;
  TUSBChallenge challenge;
  std::mt19937 random;
};
