/*
 * Keeps the latest beats packed in one fixed byte buffer used as a ring. Index 0 is the oldest
 * beat, at slot `start`; addBeat packs behind the newest and getBeat unpacks into a fresh TBeat.
 */
#include "TBufferedBeatList.h"

#include "ErgoError.h"
#include "TSignal.h"

namespace {
constexpr int16_t absentSlope = -1000;
}

TBufferedBeatList::TBufferedBeatList(TSignal* signal, int capacity)
    : signal(signal),
      recordSize(TBeatRecord::sizeFor(signal->getChannelCount())),
      capacity(capacity),
      codec(signal->getChannelCount(), absentSlope) {
  if (capacity < 1) throw ErgoError("TBufferedBeatList : capacity debe ser mayor que 0");
  buffer.resize(static_cast<size_t>(capacity) * recordSize);
}

std::span<uint8_t> TBufferedBeatList::slot(int index) {
  return {buffer.data() + static_cast<size_t>(index % capacity) * recordSize,
          static_cast<size_t>(recordSize)};
}

bool TBufferedBeatList::getBeat(int i, TBeat& out) {
  if (i < 0 || i >= count) return false;
  out = TBeat(i, signal);
  codec.unpack(slot(start + i), out);
  return true;
}

int TBufferedBeatList::addBeat(const TBeat& beat) {
  codec.pack(beat, slot(start + count));
  if (count < capacity) {
    ++count;
  } else {
    // With capacity 3 and start 0, the fourth beat has just overwritten slot 0, so the oldest is
    // now in slot 1.
    start = (start + 1) % capacity;
  }
  return count - 1;
}
