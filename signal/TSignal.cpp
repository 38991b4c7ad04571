/*
 * Keeps the state common to sampled signals and caches their sample blocks through the derived
 * kind's loadBlock and freeBlock. A table entry with non-null data is loaded and also stands in
 * loadedBlocks, so lockBlock, eviction, discarding and releasing change both together. The lock
 * count decides what eviction and discarding may free. The append operations here store nothing
 * and just tell the observers.
 */
#include "TSignal.h"

#include <algorithm>
#include <cmath>

#include "ErgoError.h"

TSignal::TSignal(int channelCount, int sampleRate, int blockSize)
    : channelCount(channelCount), blockSize(blockSize), sampleRate(sampleRate) {
  if (channelCount < 1 || channelCount > maxChannels)
    throw ErgoError("TSignal : la cantidad de canales debe estar entre 1 y 16");
  if (sampleRate < 1) throw ErgoError("TSignal : la frecuencia de muestreo debe ser mayor que 0");
  if (blockSize < 1) throw ErgoError("TSignal : blockSize debe ser mayor que 0");
  for (int i = 0; i < channelCount; ++i) channels.push_back(std::make_unique<TChannel>(i, this));
  // Sized once and not resized here, because loadedBlocks holds pointers into this table.
  blockTable.resize(static_cast<size_t>(channelCount) * blockTableSize);
  setRange(-1.0, 1.0);
}

TSignal::~TSignal() = default;

void TSignal::appendData(const void*, unsigned) {
  notifyObservers();
}

void TSignal::appendChannels(const short* const*, int) {
  notifyObservers();
}

void TSignal::appendChannelValues(const double* const*, int) {
  notifyObservers();
}

short TSignal::toSample16(double v) {
  // Clamped first so that the conversion is defined; the low 16 bits are the same.
  constexpr double limit = 9.0e18;
  // 40000 becomes 40000 - 65536 = -25536, wrapping rather than saturating.
  return static_cast<short>(static_cast<long long>(std::clamp(v, -limit, limit)));
}

void TSignal::setResolution(int bits) {
  resolution = bits;
  // The range divided by 2^resolution: -1 to 1 at 16 bits gives 2 / 65536, about 0.0000305.
  lsb = std::ldexp(maximum - minimum, -resolution);
}

void TSignal::setRange(double min, double max) {
  minimum = min;
  maximum = max;
  lsb = std::ldexp(maximum - minimum, -resolution);
}

TChannel* TSignal::findChannel(const std::string& name) const {
  for (const auto& channel : channels)
    if (channel->getName() == name) return channel.get();
  return nullptr;
}

TSignal::BlockEntry* TSignal::entry(int channel, int block) {
  if (channel < 0 || channel >= channelCount || !isCacheable(block)) return nullptr;
  return &blockTable[static_cast<size_t>(channel) * blockTableSize + block];
}

void* TSignal::lockBlock(int channel, int block) {
  BlockEntry* e = entry(channel, block);
  if (!e) return nullptr;
  if (!e->data) {
    // When every loaded block is locked nothing is evicted, so the list can grow past
    // maxLoadedBlocks.
    if (static_cast<int>(loadedBlocks.size()) >= maxLoadedBlocks) evictOldestUnlocked();
    e->data = loadBlock(channel, block);
    if (!e->data) return nullptr;
    e->lockCount = 0;
    loadedBlocks.push_back(e);
  }
  ++e->lockCount;
  return e->data;
}

void TSignal::unlockBlock(int channel, int block) {
  BlockEntry* e = entry(channel, block);
  if (e && e->lockCount > 0) --e->lockCount;
}

void TSignal::evictOldestUnlocked() {
  auto oldest = std::find_if(loadedBlocks.begin(), loadedBlocks.end(),
                             [](const BlockEntry* e) { return e->lockCount == 0 && e->data; });
  if (oldest == loadedBlocks.end()) return;
  BlockEntry* e = *oldest;
  freeBlock(e->data);
  e->data = nullptr;
  std::erase(loadedBlocks, e);
}

void TSignal::discardBlocksFrom(int block) {
  std::erase_if(loadedBlocks, [&](BlockEntry* e) {
    // The table is channel-major, so the remainder is the block number: channel 2, block 5 is
    // entry 8197, and 8197 % 4096 = 5.
    const int index = static_cast<int>((e - blockTable.data()) % blockTableSize);
    if (index < block || e->lockCount > 0) return false;
    freeBlock(e->data);
    e->data = nullptr;
    return true;
  });
}

void TSignal::removeObserver(TSignalObserver* observer) {
  std::erase(observers, observer);
}

void TSignal::notifyObservers() {
  // An observer must not add or remove observers from signalUpdated, as that would invalidate this
  // loop's iterators.
  for (TSignalObserver* observer : observers) observer->signalUpdated();
}

void TSignal::releaseBlocks() {
  for (BlockEntry* e : loadedBlocks) {
    if (e->data) freeBlock(e->data);
    e->data = nullptr;
    // Locks are dropped too, so pointers obtained from lockBlock end here.
    e->lockCount = 0;
  }
  loadedBlocks.clear();
}
