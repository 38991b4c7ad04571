#pragma once
// Ring kind of TBeatList: the most recent `capacity` beats, packed as beat-file records.
// Once full, every addBeat overwrites the oldest beat and moves the indices down by one.
#include <cstdint>
#include <vector>

#include "TBeatList.h"
#include "TBeatRecord.h"

class TSignal;

class TBufferedBeatList : public TBeatList {
 public:
  // The signal (not owned) fixes the channel count of the records.
  TBufferedBeatList(TSignal* signal, int capacity);

  int getCount() const override { return count; }
  bool getBeat(int i, TBeat& out) override;
  int addBeat(const TBeat& beat) override;
  // The ring keeps beats as detected: updates, deletions and restores do nothing.
  void updateBeat(const TBeat&) override {}
  void deleteBeat(int) override {}
  void restoreBeat(int) override {}

 private:
  std::span<uint8_t> slot(int index);

  TSignal* signal;
  int count = 0;
  int recordSize;
  std::vector<uint8_t> buffer;
  int capacity;
  int start = 0;
  TBeatRecord codec;
};
