#pragma once
// Internal: the packed beat record shared by the beat file and the live beat ring.
// 20 + 52 x channels bytes, little-endian, times in whole milliseconds.
#include <cstdint>
#include <span>

#include "TBeat.h"

class TBeatRecord {
 public:
  static constexpr int headerSize = 20;
  static constexpr int channelBlockSize = 52;
  static int sizeFor(int channels) { return headerSize + channelBlockSize * channels; }

  // `absentSlope` is what an absent ST slope is stored as; a stored slope above it reads
  // back present.
  TBeatRecord(int channels, int16_t absentSlope) : channels(channels), absentSlope(absentSlope) {}

  void pack(const TBeat& beat, std::span<uint8_t> record) const;
  // Writes the stored fields into `beat`; the caller sets id and signal.
  void unpack(std::span<const uint8_t> record, TBeat& beat) const;

  static void setClassId(std::span<uint8_t> record, int32_t classId);

 private:
  int channels;
  int16_t absentSlope;
};
