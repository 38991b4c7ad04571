/*
 * Opens the amplifier through FtdiDevice, configures the serial link, finds a working baud rate
 * and sends the one-byte start and stop commands. The constructor does all the set-up, so a
 * constructed object is ready for startAcquisition. That call also answers the amplifier's
 * challenge, after which read supplies the raw bytes until stopAcquisition.
 */
#include "TUSBErgoDevice.h"

#include <chrono>
#include <string>
#include <thread>

#include "ErgoError.h"
#include "LibFtdiDevice.h"
#include "Translation.h"

namespace {

constexpr std::uint8_t probeCommand = 0x0F;
constexpr std::uint8_t startCommand = 0x01;
constexpr std::uint8_t stopCommand = 0x0E;
constexpr int probedRates[] = {300000, 250000, 230400};
constexpr int fallbackRate = 750000;
constexpr int probeAttempts = 3;
constexpr int replyCapacity = 63;  // bytes of a probe reply
constexpr int readCalls = 10;
constexpr auto commandWait = std::chrono::milliseconds(500);

}  // namespace

TUSBErgoDevice::TUSBErgoDevice() : TUSBErgoDevice(std::make_unique<LibFtdiDevice>()) {}

TUSBErgoDevice::TUSBErgoDevice(std::unique_ptr<FtdiDevice> ftdi)
    : device(std::move(ftdi)),
      challenge(TUSBChallenge::fromSettings()),
      random(static_cast<std::mt19937::result_type>(
          std::chrono::system_clock::now().time_since_epoch().count())) {
  if (device->open(0) != 0)
    throw ErgoError(i18n::_("No se pudo abrir el dispositivo USB (verifique que se encuentre conectado)"));
  device->setDataCharacteristics(8, 0, 0);
  device->setFlowControl(0, 0, 0);
  device->setUsbParameters(128, 0);
  // Set before probing, since the probe itself reads and writes.
  device->setTimeouts(readTimeout, readTimeout);
  probeBaudRate();
  device->purge(FtdiDevice::purgeTransmit);
  device->purge(FtdiDevice::purgeReceive);
  // Fixed values, not asked of the device: 10 channels, 250 frames/s, 2 bytes and 10 bits per
  // sample, range -4 to 4.
  description = {10, 250, 2, 10, -4.0, 4.0};
}

TUSBErgoDevice::~TUSBErgoDevice() {
  device->close();
}

// Makes up to nine probes, three per rate, and leaves the confirmed rate set on return. The
// fallback rate is set without a probe.
void TUSBErgoDevice::probeBaudRate() {
  for (int rate : probedRates) {
    device->setBaudRate(rate);
    for (int attempt = 0; attempt < probeAttempts; ++attempt)
      if (confirmsRate(rate)) return;
  }
  device->setBaudRate(fallbackRate);
}

// One probe: the reply line must be exactly "baudrate=<rate>\r\n".
bool TUSBErgoDevice::confirmsRate(int rate) {
  // Bytes left from an earlier attempt would otherwise precede this reply and spoil the exact
  // comparison.
  device->purge(FtdiDevice::purgeTransmit);
  device->purge(FtdiDevice::purgeReceive);
  if (!writeByte(probeCommand)) return false;
  std::string reply;
  // A valid reply for 300000 has 17 characters; the cap ends the loop if bytes keep coming without
  // a newline.
  while (static_cast<int>(reply.size()) < replyCapacity) {
    std::uint8_t byte = 0;
    int received = 0;
    if (device->read(&byte, 1, received) != 0 || received == 0) break;
    reply.push_back(static_cast<char>(byte));
    if (byte == '\n') break;
  }
  return reply == "baudrate=" + std::to_string(rate) + "\r\n";
}

bool TUSBErgoDevice::writeByte(std::uint8_t byte) {
  int written = 0;
  return device->write(&byte, 1, written) == 0 && written == 1;
}

void TUSBErgoDevice::startAcquisition() {
  device->purge(FtdiDevice::purgeReceive);
  writeByte(startCommand);
  std::this_thread::sleep_for(commandWait);
  TUSBChallenge::Bytes received{};
  int count = 0;
  // Without a whole challenge no reply is sent and nothing is reported here; if no data follows,
  // TUSBSourceReader::readByte throws.
  if (device->read(received.data(), static_cast<int>(received.size()), count) != 0 ||
      count < static_cast<int>(received.size()))
    return;
  auto answer = challenge.reply(received, random);
  device->purge(FtdiDevice::purgeReceive);
  int written = 0;
  device->write(answer.data(), static_cast<int>(answer.size()), written);
}

void TUSBErgoDevice::stopAcquisition() {
  writeByte(stopCommand);
  std::this_thread::sleep_for(commandWait);
  // Purged after the wait, so that bytes arriving in the meantime are dropped too.
  device->purge(FtdiDevice::purgeReceive);
}

// Only a failed call is repeated. A successful call that brings nothing ends the loop with 0,
// which the reader takes as silence.
int TUSBErgoDevice::read(std::uint8_t* buffer, int count) {
  int received = 0;
  for (int call = 0; call < readCalls; ++call)
    if (device->read(buffer, count, received) == 0) break;
  return received;
}
