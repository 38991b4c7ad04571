#pragma once
// Ring kind of TSignal: keeps the last bufferSize samples of every channel in memory.
// Sample i, while kept, sits at ring position i mod bufferSize. T is short or double.
#include <algorithm>
#include <vector>

#include "TSignal.h"

template <typename T>
class TBufferedSignal : public TSignal {
 public:
  // bufferSize must be a whole multiple of blockSize.
  TBufferedSignal(int blockSize, int bufferSize, int channels, int sampleRate);
  ~TBufferedSignal() override;

  // One channel as it stands, for many reads between appends: read as getSample reads it.
  class View {
   public:
    View(const T* ring, int oldest, int count, int writePosition, int size)
        : ring(ring), oldest(oldest), count(count), writePosition(writePosition), size(size) {}
    int operator[](int index) const {
      return index < oldest || index >= count
                 ? 0
                 : static_cast<int>(ring[ringPosition(index, count, writePosition, size)]);
    }

   private:
    const T* ring;
    int oldest, count, writePosition, size;
  };

  // 0 outside the kept window.
  int getSample(int channel, int index) override { return view(channel)[index]; }
  // Valid until the next append.
  View view(int channel) const {
    return View(rings[channel].data(), std::max(0, sampleCount - bufferSize), sampleCount, writePosition,
                bufferSize);
  }
  void getSamples(int channel, int first, int count, double* out) override;
  // Blocks of the current pass of the ring; zeros for blocks of earlier passes.
  void* loadBlock(int channel, int block) override;
  void freeBlock(void* data) override;
  void appendData(const void* frames, unsigned bytes) override;
  void appendChannels(const short* const* perChannel, int n) override;
  void appendChannelValues(const double* const* perChannel, int n) override;
  using TSignal::appendChannels;

  int getBufferSize() const { return bufferSize; }

 private:
  // Ring position of a kept sample: index mod size, without a division (the write position is
  // count mod size).
  static int ringPosition(int index, int count, int writePosition, int size) {
    const int p = writePosition + (index - count);
    return p < 0 ? p + size : p;
  }
  int position(int index) const { return ringPosition(index, sampleCount, writePosition, bufferSize); }
  template <typename U>
  void appendFrames(const U* const* perChannel, int n);
  void advance(int frames);

  int bufferSize;
  std::vector<std::vector<T>> rings;
  int writePosition = 0;
};

extern template class TBufferedSignal<short>;
extern template class TBufferedSignal<double>;
