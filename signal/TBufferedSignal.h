#pragma once
// Ring kind of TSignal: keeps the last bufferSize samples of every channel in memory.
// Sample i, while kept, sits at ring position i mod bufferSize. T is short or double.
#include <vector>

#include "TSignal.h"

template <typename T>
class TBufferedSignal : public TSignal {
 public:
  // bufferSize must be a whole multiple of blockSize.
  TBufferedSignal(int blockSize, int bufferSize, int channels, int sampleRate);
  ~TBufferedSignal() override;

  // 0 outside the kept window.
  int getSample(int channel, int index) override { return sample(channel, index); }
  // The same without the virtual call, for readers that know the ring's kind.
  int sample(int channel, int index) const {
    return isKept(index) ? static_cast<int>(rings[channel][position(index)]) : 0;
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
  bool isKept(int index) const {
    return index >= 0 && index < sampleCount && index >= sampleCount - bufferSize;
  }
  // Ring position of a kept sample: index mod bufferSize, without a division (the write
  // position is sampleCount mod bufferSize).
  int position(int index) const {
    const int p = writePosition + (index - sampleCount);
    return p < 0 ? p + bufferSize : p;
  }
  template <typename U>
  void appendFrames(const U* const* perChannel, int n);
  void advance(int frames);

  int bufferSize;
  std::vector<std::vector<T>> rings;
  int writePosition = 0;
};

extern template class TBufferedSignal<short>;
extern template class TBufferedSignal<double>;
