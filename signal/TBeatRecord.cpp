/*
 * Converts a beat to and from a fixed-layout byte record: one header, then one block per channel.
 * pack and unpack share the offset tables and the little-endian helpers, so a changed offset or
 * width affects both directions and records already stored. Times pass through whole milliseconds,
 * and several measures have no presence flag of their own: a marker value in the field stands for
 * absence. Both methods expect a span of at least sizeFor(channels) bytes and do not check it.
 */
#include "TBeatRecord.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Record header offsets.
constexpr int timeOffset = 0;
constexpr int durationOffset = 4;
constexpr int rrOffset = 6;
constexpr int meanRROffset = 8;
constexpr int heartRateOffset = 12;
constexpr int classIdOffset = 16;

// Offsets inside each channel block.
constexpr int fiducialOffset = 0;
constexpr int waveTimesOffset = 4;  // measures 1-5, 4 bytes each
constexpr int pPolarityOffset = 24;
constexpr int qrsPolarityOffset = 26;
constexpr int tPolarityOffset = 28;
constexpr int detectionOffset = 32;
constexpr int spareOffset = 36;
constexpr int stLevelOffset = 40;
constexpr int stSlopeOffset = 42;
constexpr int qrsWidthOffset = 44;
constexpr int qrsAmplitudeOffset = 46;
constexpr int prOffset = 48;
constexpr int qtOffset = 50;

// unpack takes only levels above this as present, so a real level of -1000 or less also reads back
// absent.
constexpr int16_t absentStLevel = -1000;

void putU32(uint8_t* p, uint32_t v) {
  // Shifting fixes the byte order whatever the host's is: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint32_t getU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void putInt32(uint8_t* p, int32_t v) {
  putU32(p, static_cast<uint32_t>(v));
}
int32_t getInt32(const uint8_t* p) {
  return static_cast<int32_t>(getU32(p));
}
void putInt16(uint8_t* p, int16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
}
int16_t getInt16(const uint8_t* p) {
  // The two bytes combine as an int of 0 to 65535, and the cast folds the upper half to negatives:
  // FF FF gives -1.
  return static_cast<int16_t>(p[0] | p[1] << 8);
}
void putFloat(uint8_t* p, double v) {
  // Narrowing to float loses precision, so a value read back may differ slightly from the one
  // packed.
  putU32(p, std::bit_cast<uint32_t>(static_cast<float>(v)));
}
double getFloat(const uint8_t* p) {
  return std::bit_cast<float>(getU32(p));
}

// Truncation toward zero, kept in range so that the conversion is defined.
int64_t truncated(double v) {
  // Just inside the int64_t range of about 9.22e18 either way.
  constexpr double limit = 9.0e18;
  return static_cast<int64_t>(std::clamp(v, -limit, limit));
}
// Seconds of a stored whole number of milliseconds: the nearest value that truncates back to
// the same milliseconds, so a beat read and written again keeps its times.
double storedSeconds(int64_t ms) {
  double value = ms * 0.001;
  for (int step = 0; step < 4; ++step) {
    // The product can land a hair below the whole number, and truncation would then lose a
    // millisecond on every rewrite.
    const int64_t back = truncated(value * 1000.0);
    if (back == ms) break;
    // One representable step toward the missing side. For negative times truncation errs upward,
    // so the step goes down: ms = -5 read back as -4 moves the value toward -HUGE_VAL.
    value = std::nextafter(value, back < ms ? HUGE_VAL : -HUGE_VAL);
  }
  return value;
}
int32_t ms32(double seconds) {
  return static_cast<int32_t>(truncated(seconds * 1000.0));
}
// 16-bit fields keep the low 16 bits of the truncated value...
int16_t low16(double v) {
  // A value of 40000 wraps to 40000 - 65536 = -25536.
  return static_cast<int16_t>(truncated(v));
}
int16_t ms16(double seconds) {
  return low16(seconds * 1000.0);
}
// ...except the beat's own times (duration, RR, mean RR), which saturate.
int16_t saturatedMs16(double seconds) {
  // A duration of 40 s is 40000 ms, is stored as 32767 and reads back as 32.767 s instead of
  // turning negative.
  return static_cast<int16_t>(std::clamp<int64_t>(truncated(seconds * 1000.0), INT16_MIN, INT16_MAX));
}

}  // namespace

void TBeatRecord::pack(const TBeat& beat, std::span<uint8_t> record) const {
  uint8_t* r = record.data();
  // Clears the bytes that no field covers, 10-11 of the header and 30-31 of each channel block, so
  // equal beats give equal records.
  std::memset(r, 0, record.size());
  putInt32(r + timeOffset, ms32(beat.time));
  putInt16(r + durationOffset, saturatedMs16(beat.duration));
  putInt16(r + rrOffset, saturatedMs16(beat.globalValues[TBeat::rrInterval]));
  putInt16(r + meanRROffset, saturatedMs16(beat.globalValues[TBeat::meanRR]));
  putFloat(r + heartRateOffset, beat.globalValues[TBeat::heartRate]);
  putInt32(r + classIdOffset, beat.classId);

  for (int c = 0; c < channels; ++c) {
    // Channel 0 starts at byte 20, channel 1 at 72.
    uint8_t* b = r + headerSize + channelBlockSize * c;
    const auto& value = beat.measures[c];
    const auto& present = beat.measurePresent[c];
    putInt32(b + fiducialOffset, ms32(value[TBeat::fiducialTime]));
    // The field's place follows from the measure's index, so the measures from pWaveTime to
    // tWaveTime must stay consecutive and in this order; five of them fill bytes 4 to 23 of the
    // block.
    for (int m = TBeat::pWaveTime; m <= TBeat::tWaveTime; ++m)
      putInt32(b + waveTimesOffset + 4 * (m - TBeat::pWaveTime), present[m] ? ms32(value[m]) : 0);
    putInt16(b + pPolarityOffset, low16(value[TBeat::pPolarity]));
    putInt16(b + qrsPolarityOffset, low16(value[TBeat::qrsPolarity]));
    putInt16(b + tPolarityOffset, low16(value[TBeat::tPolarity]));
    putFloat(b + detectionOffset, value[TBeat::detectionLead]);
    putFloat(b + spareOffset, value[TBeat::spareValue]);
    putInt16(b + stLevelOffset, present[TBeat::stLevel] ? low16(value[TBeat::stLevel]) : absentStLevel);
    putInt16(b + stSlopeOffset, present[TBeat::stSlope] ? low16(value[TBeat::stSlope]) : absentSlope);
    putInt16(b + qrsWidthOffset, present[TBeat::qrsWidth] ? ms16(value[TBeat::qrsWidth]) : 0);
    putInt16(b + qrsAmplitudeOffset, present[TBeat::qrsAmplitude] ? low16(value[TBeat::qrsAmplitude]) : 0);
    putInt16(b + prOffset, present[TBeat::prInterval] ? ms16(value[TBeat::prInterval]) : 0);
    putInt16(b + qtOffset, present[TBeat::qtInterval] ? ms16(value[TBeat::qtInterval]) : 0);
  }
}

void TBeatRecord::unpack(std::span<const uint8_t> record, TBeat& beat) const {
  const uint8_t* r = record.data();
  beat.time = storedSeconds(getInt32(r + timeOffset));
  beat.duration = storedSeconds(getInt16(r + durationOffset));
  beat.classId = getInt32(r + classIdOffset);
  // Validity is not stored: it follows from the class, so a rejected beat (-1) comes back invalid.
  beat.valid = beat.classId >= 0;
  beat.setGlobalValue(TBeat::rrInterval, storedSeconds(getInt16(r + rrOffset)));
  beat.setGlobalValue(TBeat::meanRR, storedSeconds(getInt16(r + meanRROffset)));
  beat.setGlobalValue(TBeat::heartRate, getFloat(r + heartRateOffset));

  for (int c = 0; c < channels; ++c) {
    const uint8_t* b = r + headerSize + channelBlockSize * c;
    auto& value = beat.measures[c];
    auto& present = beat.measurePresent[c];
    // Sets value and presence together. A measure whose field holds the absence marker is skipped,
    // not reset, so `beat` should come in fresh or it keeps its earlier value and flag.
    auto set = [&](int m, double v) {
      value[m] = v;
      present[m] = true;
    };
    set(TBeat::fiducialTime, storedSeconds(getInt32(b + fiducialOffset)));
    for (int m = TBeat::pWaveTime; m <= TBeat::tWaveTime; ++m) {
      const int32_t ms = getInt32(b + waveTimesOffset + 4 * (m - TBeat::pWaveTime));
      // Zero is what pack writes for an absent wave, so a wave at 0 ms or before reads back absent
      // too.
      if (ms > 0) set(m, storedSeconds(ms));
    }
    set(TBeat::pPolarity, getInt16(b + pPolarityOffset));
    set(TBeat::qrsPolarity, getInt16(b + qrsPolarityOffset));
    set(TBeat::tPolarity, getInt16(b + tPolarityOffset));
    set(TBeat::detectionLead, getFloat(b + detectionOffset));
    set(TBeat::spareValue, getFloat(b + spareOffset));
    if (const int16_t v = getInt16(b + stLevelOffset); v > absentStLevel) set(TBeat::stLevel, v);
    // The limit comes from the constructor, so a record must be read with the same absentSlope it
    // was packed with.
    if (const int16_t v = getInt16(b + stSlopeOffset); v > absentSlope) set(TBeat::stSlope, v);
    if (const int16_t v = getInt16(b + qrsWidthOffset); v > 0) set(TBeat::qrsWidth, storedSeconds(v));
    if (const int16_t v = getInt16(b + qrsAmplitudeOffset); v > 0) set(TBeat::qrsAmplitude, v);
    if (const int16_t v = getInt16(b + prOffset); v > 0) set(TBeat::prInterval, storedSeconds(v));
    if (const int16_t v = getInt16(b + qtOffset); v > 0) set(TBeat::qtInterval, storedSeconds(v));
  }
}

void TBeatRecord::setClassId(std::span<uint8_t> record, int32_t classId) {
  // Rewrites four bytes in place, leaving the beat's times and measures without another round of
  // conversion.
  putInt32(record.data() + classIdOffset, classId);
}
