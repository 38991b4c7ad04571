#pragma once
// Internal to the USB source: the reader thread. It sends the start command, decodes
// the amplifier's frames into 13-lead frames until told to stop, then sends the stop
// command. Raw frame: ten 2-byte words, high byte first; the high byte carries the
// channel in its upper nibble and the sample's two top bits in its lowest two bits; the
// sample is 10-bit offset binary. A silent or unplugged amplifier ends the reader.
#include <array>
#include <cstdint>

#include "TSourceBuffer.h"
#include "TSourceReader.h"
#include "TUSBErgoDevice.h"

class TUSBSourceReader : public TSourceReader {
 public:
  static constexpr int rawChannels = 10;
  static constexpr int leads = 13;
  using RawFrame = std::array<int, rawChannels>;
  using LeadFrame = std::array<std::int16_t, leads>;

  // Throws unless the device delivers 2-byte samples.
  TUSBSourceReader(TSourceBuffer& queue, TUSBErgoDevice& device, const TUSBDeviceDescription& description);

  // The sample of a raw word, -512..511.
  static int decodeWord(std::uint8_t high, std::uint8_t low);
  // I, II, III, aVR, aVL, aVF, V1-V6, CM5 from raw channels 0-9: channels 0-8 are
  // negated, the augmented leads derived and limited to -512..511.
  static LeadFrame buildLeads(const RawFrame& raw);

 protected:
  void execute(std::stop_token stop) override;

 private:
  // False when told to stop; throws when no byte comes within the read time-out.
  bool readByte(std::stop_token stop, std::uint8_t& byte);
  bool readFrame(std::stop_token stop, RawFrame& raw);

  TSourceBuffer& queue;
  TUSBErgoDevice& device;
};
