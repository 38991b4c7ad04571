#pragma once
// Abstract multichannel sample signal: channels, sampling rate, amplitude scale,
// time/sample conversion, a first-loaded-first-evicted cache of sample blocks and the
// observers told after every append.
//
// A kind implements the four pure operations, stores appended data in its append
// overrides and then calls the base operation (which tells the observers), and calls
// releaseBlocks() in its destructor (the base cannot call freeBlock once the kind is gone).
#include <memory>
#include <string>
#include <vector>

#include "TChannel.h"
#include "TSignalObserver.h"

class TSignal {
 public:
  static constexpr int maxChannels = 16;
  static constexpr int blockTableSize = 4096;  // block-table entries per channel
  static constexpr int maxLoadedBlocks = 49;   // loaded blocks kept while unlocked ones can go

  virtual ~TSignal();
  TSignal(const TSignal&) = delete;
  TSignal& operator=(const TSignal&) = delete;

  virtual int getSample(int channel, int index) = 0;
  virtual void getSamples(int channel, int first, int count, double* out) = 0;
  // A new array of blockSize samples of the kind's sample type, or null.
  virtual void* loadBlock(int channel, int block) = 0;
  virtual void freeBlock(void* data) = 0;
  // Interleaved frames of the kind's sample type, channel 0 first.
  virtual void appendData(const void* frames, unsigned bytes);
  // n samples of each channel from per-channel arrays.
  virtual void appendChannels(const short* const* perChannel, int n);
  virtual void appendChannelValues(const double* const* perChannel, int n);
  // The samples of the double kinds are appended as values.
  void appendChannels(const double* const* perChannel, int n) { appendChannelValues(perChannel, n); }

  int getChannelCount() const { return channelCount; }
  TChannel* getChannel(int i) const { return channels[i].get(); }
  int getSampleRate() const { return sampleRate; }
  int getResolution() const { return resolution; }
  double getLSB() const { return lsb; }
  double getMinimum() const { return minimum; }
  double getMaximum() const { return maximum; }
  int getBlockSize() const { return blockSize; }
  int getBlockCount() const { return blockCount; }
  int getSampleCount() const { return sampleCount; }
  double getDuration() const { return static_cast<double>(sampleCount) / sampleRate; }
  double sampleToTime(int i) const { return static_cast<double>(i) / sampleRate; }
  // The nearest sample: rate * t + 0.5 truncated toward zero.
  int timeToSample(double t) const { return static_cast<int>(sampleRate * t + 0.5); }

  void setResolution(int bits);
  void setRange(double min, double max);
  // First channel, in index order, whose name is exactly `name`, else null.
  TChannel* findChannel(const std::string& name) const;
  void addObserver(TSignalObserver* observer) { observers.push_back(observer); }
  void removeObserver(TSignalObserver* observer);

  // A double as a 16-bit sample: truncated toward zero, low 16 bits kept (32768 gives -32768).
  static short toSample16(double v);

  // The block's samples, loaded on demand, or null when the channel or block is out of
  // range. Each lock is matched by an unlockBlock; locked blocks are never evicted.
  void* lockBlock(int channel, int block);
  void unlockBlock(int channel, int block);

 protected:
  // Refuses channel counts outside 1..16, sampling rates and block sizes below 1.
  TSignal(int channelCount, int sampleRate, int blockSize);

  // Whether block `block` can go through the cache (below blockCount and the table size).
  bool isCacheable(int block) const { return block >= 0 && block < blockCount && block < blockTableSize; }
  void notifyObservers();
  void releaseBlocks();
  // Frees the unlocked loaded blocks from `block` on, of every channel, so that they are
  // loaded again: for kinds whose last blocks change as the data grows.
  void discardBlocksFrom(int block);

  int channelCount;
  int blockSize;
  int blockCount = 0;
  int sampleCount = 0;
  int sampleRate;
  int resolution = 16;
  double lsb = 0.0;
  double minimum = -1.0;
  double maximum = 1.0;

 private:
  struct BlockEntry {
    void* data = nullptr;
    int lockCount = 0;
  };

  BlockEntry* entry(int channel, int block);
  void evictOldestUnlocked();

  std::vector<std::unique_ptr<TChannel>> channels;
  std::vector<BlockEntry> blockTable;       // channelCount x blockTableSize, channel-major
  std::vector<BlockEntry*> loadedBlocks;    // in load order
  std::vector<TSignalObserver*> observers;  // not owned
};
