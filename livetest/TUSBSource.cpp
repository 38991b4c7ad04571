#include "TUSBSource.h"

#include "TUSBSourceReader.h"

TUSBSource::TUSBSource()
    : device(std::make_unique<TUSBErgoDevice>()), description(device->getDescription()) {}

TUSBSource::TUSBSource(std::unique_ptr<FtdiDevice> ftdi)
    : device(std::make_unique<TUSBErgoDevice>(std::move(ftdi))), description(device->getDescription()) {}

// The reader uses the device: it must end before the device closes.
TUSBSource::~TUSBSource() {
  stop();
}

std::unique_ptr<TSourceReader> TUSBSource::createReader(TSourceBuffer& queue) {
  return std::make_unique<TUSBSourceReader>(queue, *device, description);
}
