/*
 * Computes filtered blocks on demand and serves samples out of them. Both readers lock a block,
 * copy what they need and unlock it; loadBlock fills a block by running the filter over a window
 * of the source. When the source grows, signalUpdated takes over the new count and drops the
 * blocks whose input has changed.
 */
#include "TGeneratedSignal.h"

#include <algorithm>

template <typename In, typename Out>
TGeneratedSignal<In, Out>::TGeneratedSignal(TSignal* source, TFilter<In, Out>* filter)
    : TSignal(source->getChannelCount(), source->getSampleRate(), source->getBlockSize()),
      source(source),
      filter(filter) {
  resolution = source->getResolution();
  setRange(source->getMinimum(), source->getMaximum());
  signalUpdated();
  source->addObserver(this);
}

template <typename In, typename Out>
TGeneratedSignal<In, Out>::~TGeneratedSignal() {
  source->removeObserver(this);
  // Must happen here: once the base destructor runs, a virtual call no longer reaches this class's
  // freeBlock.
  releaseBlocks();
}

template <typename In, typename Out>
int TGeneratedSignal<In, Out>::getSample(int channel, int index) {
  if (index < 0 || index >= sampleCount || index / blockSize >= blockCount) return 0;
  const int block = index / blockSize;
  const Out* data = static_cast<const Out*>(lockBlock(channel, block));
  const int value = data ? static_cast<int>(data[index % blockSize]) : 0;
  unlockBlock(channel, block);
  return value;
}

template <typename In, typename Out>
void TGeneratedSignal<In, Out>::getSamples(int channel, int first, int count, double* out) {
  // The limit is whole blocks, unlike getSample's: with 1000 samples in blocks of 256 it is 1024,
  // so 1000 to 1023 return the filter's output there, not a forced 0.
  const long end = static_cast<long>(blockCount) * blockSize;
  int k = 0;
  while (k < count) {
    const int index = first + k;
    if (index < 0 || index >= end) {
      out[k++] = 0.0;
      continue;
    }
    const int block = index / blockSize;
    // Copies up to the block's end under one lock: from index 250 with blocks of 256, at most 6
    // samples.
    const int run = std::min(count - k, (block + 1) * blockSize - index);
    const Out* data = static_cast<const Out*>(lockBlock(channel, block));
    for (int i = 0; i < run; ++i) out[k + i] = data ? static_cast<double>(data[index % blockSize + i]) : 0.0;
    unlockBlock(channel, block);
    k += run;
  }
}

template <typename In, typename Out>
void* TGeneratedSignal<In, Out>::loadBlock(int channel, int block) {
  if (block >= blockCount) return nullptr;
  Out* data = new Out[blockSize]();
  TFilterWindow<In> window(source, channel, block);
  filter->filterArray(window, data);
  return data;
}

template <typename In, typename Out>
void TGeneratedSignal<In, Out>::freeBlock(void* data) {
  delete[] static_cast<Out*>(data);
}

template <typename In, typename Out>
void TGeneratedSignal<In, Out>::signalUpdated() {
  // Growth from 1000 to 1100 samples in blocks of 256 discards from block 2 on: block 3 was
  // partial, and block 2 had read it as its next.
  const int previousCount = sampleCount;
  sampleCount = source->getSampleCount();
  blockCount = (sampleCount + blockSize - 1) / blockSize;
  // The last block computed so far, and the one before it, read a partial or missing
  // neighbour: they change once more samples arrive.
  if (sampleCount > previousCount && previousCount > 0)
    discardBlocksFrom((previousCount - 1) / blockSize - 1);
}

template class TGeneratedSignal<short, short>;
template class TGeneratedSignal<short, double>;
