/*
 * Turns the amplifier's byte stream into 13-lead frames on the reader thread. execute starts the
 * device, then readFrame assembles ten words through readByte, buildLeads orders and derives the
 * leads, and the queue gets each frame in a single put. A stop request comes back as false through
 * readByte and readFrame, so that execute can send the stop command; silence leaves by exception
 * instead.
 */
#include "TUSBSourceReader.h"

#include <cmath>

#include "ErgoError.h"

namespace {

constexpr int sampleMinimum = -512;
constexpr int sampleMaximum = 511;

std::int16_t limitedLead(double value) {
  if (value < sampleMinimum) return sampleMinimum;
  if (value > sampleMaximum) return sampleMaximum;
  return static_cast<std::int16_t>(std::trunc(value));
}

}  // namespace

TUSBSourceReader::TUSBSourceReader(TSourceBuffer& queue, TUSBErgoDevice& device,
                                   const TUSBDeviceDescription& description)
    : queue(queue), device(device) {
  if (description.bytesPerSample != 2)
    throw ErgoError("solamente se soportan dispositivos de 16 bits por muestra");
}

int TUSBSourceReader::decodeWord(std::uint8_t high, std::uint8_t low) {
  // The mask drops the channel nibble: 0x32 and 0x10 give 0x210, or 528, and so the sample 16.
  return ((high << 8 | low) & 0x3FF) - 512;
}

TUSBSourceReader::LeadFrame TUSBSourceReader::buildLeads(const RawFrame& raw) {
  auto lead = [&](int channel) { return channel < rawChannels - 1 ? -raw[channel] : raw[channel]; };
  int i = lead(0), ii = lead(1), iii = lead(2);
  LeadFrame frame{};
  frame[0] = static_cast<std::int16_t>(i);
  frame[1] = static_cast<std::int16_t>(ii);
  frame[2] = static_cast<std::int16_t>(iii);
  // For I = 100, II = 150 and III = 50 the derived leads are aVR -125, aVL 25 and aVF 100.
  frame[3] = limitedLead(-(i + ii) / 2.0);
  frame[4] = limitedLead((i - iii) / 2.0);
  frame[5] = limitedLead((ii + iii) / 2.0);
  // Raw channels 3-9 move to positions 6-12, behind the three derived leads.
  for (int channel = 3; channel < rawChannels; ++channel)
    frame[channel + 3] = static_cast<std::int16_t>(lead(channel));
  return frame;
}

void TUSBSourceReader::execute(std::stop_token stop) {
  device.startAcquisition();
  RawFrame raw{};
  while (readFrame(stop, raw)) {
    char bytes[leads * 2];
    auto frame = buildLeads(raw);
    for (int l = 0; l < leads; ++l) {
      bytes[2 * l] = static_cast<char>(frame[l] & 0xFF);
      bytes[2 * l + 1] = static_cast<char>((frame[l] >> 8) & 0xFF);
    }
    queue.put(bytes, sizeof bytes);
  }
  device.stopAcquisition();
}

bool TUSBSourceReader::readByte(std::stop_token stop, std::uint8_t& byte) {
  int received = device.read(&byte, 1);
  // Tested before the count, so that a time-out during a requested stop does not become a failure.
  if (stop.stop_requested()) return false;
  if (received == 0) throw ErgoError("TUSBSourceReader::readByte : el dispositivo no envía datos");
  return true;
}

// Resynchronises on a high byte of channel 0 whenever a word is out of step.
bool TUSBSourceReader::readFrame(std::stop_token stop, RawFrame& raw) {
  for (;;) {
    std::uint8_t high = 0, low = 0;
    do {
      if (!readByte(stop, high)) return false;
    } while (high >> 4 != 0);
    if (!readByte(stop, low)) return false;
    raw[0] = decodeWord(high, low);
    int channel = 1;
    for (; channel < rawChannels; ++channel) {
      if (!readByte(stop, high)) return false;
      // Drops the partial frame together with this byte; the search for channel 0 resumes at the
      // byte after it.
      if (high >> 4 != channel) break;
      if (!readByte(stop, low)) return false;
      raw[channel] = decodeWord(high, low);
    }
    if (channel == rawChannels) return true;
  }
}
