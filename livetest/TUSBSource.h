#pragma once
// USB amplifier source: 10 raw channels at 250 frames/s, delivered as the 13 leads with
// aVR, aVL and aVF derived. The device is opened and configured at construction (in the
// main thread) and stays open until destruction; each start sends the start command.
#include <memory>

#include "TQueuedSource.h"
#include "TUSBErgoDevice.h"

class TUSBSource : public TQueuedSource {
 public:
  // The first amplifier found through libftdi; throws when there is none.
  TUSBSource();
  explicit TUSBSource(std::unique_ptr<FtdiDevice> ftdi);
  ~TUSBSource() override;

  int getChannelCount() const override { return 13; }
  int getSampleRate() const override { return description.sampleRate; }
  int getBytesPerSample() const override { return description.bytesPerSample; }
  int getBitsPerSample() const override { return description.bitsPerSample; }

 protected:
  std::unique_ptr<TSourceReader> createReader(TSourceBuffer& queue) override;

 private:
  std::unique_ptr<TUSBErgoDevice> device;
  TUSBDeviceDescription description;
};
