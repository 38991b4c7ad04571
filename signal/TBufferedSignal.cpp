/*
 * Stores incoming samples in one ring per channel and serves them back as single reads, ranges or
 * blocks. The append methods write whole frames at a write position shared by all channels, then
 * call advance, which updates the counts and notifies the observers. Reads map a sample index to
 * its ring position from those counts, so the write position must stay equal to sampleCount mod
 * bufferSize.
 */
#include "TBufferedSignal.h"

#include <algorithm>
#include <cstring>

#include "ErgoError.h"

namespace {

template <typename T, typename U>
T toSample(U v) {
  if constexpr (std::is_same_v<T, short> && std::is_same_v<U, double>) {
    return TSignal::toSample16(v);
  } else {
    return static_cast<T>(v);
  }
}

}  // namespace

template <typename T>
TBufferedSignal<T>::TBufferedSignal(int blockSize, int bufferSize, int channels, int sampleRate)
    : TSignal(channels, sampleRate, blockSize), bufferSize(bufferSize) {
  // Whole blocks per ring mean that no block straddles the ring's end, which lets loadBlock copy
  // each in one run.
  if (bufferSize < blockSize || bufferSize % blockSize != 0)
    throw ErgoError("TBufferedSignal : bufferSize debe ser múltiplo de blockSize");
  rings.assign(channels, std::vector<T>(bufferSize));
}

template <typename T>
TBufferedSignal<T>::~TBufferedSignal() {
  // Called here because, once the base destructor runs, virtual calls no longer reach this class's
  // freeBlock.
  releaseBlocks();
}

template <typename T>
void TBufferedSignal<T>::getSamples(int channel, int first, int count, double* out) {
  // The kept samples among them lie at out[begin, end), in at most two runs of the ring.
  const int oldest = std::max(0, sampleCount - bufferSize);
  // With bufferSize 1000, sampleCount 1500, first 400 and count 200, oldest is 500, so begin is
  // 100 and end 200: 100 zeros, then samples 500 to 599.
  const int begin = std::clamp(oldest - first, 0, std::max(count, 0));
  const int end = std::clamp(sampleCount - first, begin, std::max(count, 0));
  std::fill(out, out + begin, 0.0);
  const T* ring = rings[channel].data();
  for (int k = begin; k < end;) {
    const int p = position(first + k), run = std::min(end - k, bufferSize - p);
    std::copy(ring + p, ring + p + run, out + k);
    k += run;
  }
  std::fill(out + end, out + std::max(count, end), 0.0);
}

template <typename T>
void* TBufferedSignal<T>::loadBlock(int channel, int block) {
  if (block >= blockCount) return nullptr;
  // The parentheses zero the block, which is what a block of an earlier pass returns. Ownership
  // goes to the caller until freeBlock.
  T* data = new T[blockSize]();
  const int blocksPerRing = bufferSize / blockSize;
  // First block of the current pass: with 4 blocks per ring and blockCount 10 it is 8, so blocks 8
  // and 9 are copied from ring blocks 0 and 1.
  const int lap = blockCount - blockCount % blocksPerRing;
  if (block >= lap) {
    const T* from = rings[channel].data() + static_cast<size_t>(block - lap) * blockSize;
    std::copy(from, from + blockSize, data);
  }
  return data;
}

template <typename T>
void TBufferedSignal<T>::freeBlock(void* data) {
  delete[] static_cast<T*>(data);
}

template <typename T>
void TBufferedSignal<T>::appendData(const void* frames, unsigned bytes) {
  const unsigned values = bytes / sizeof(T);
  if (values % channelCount != 0)
    throw ErgoError(
        "TBufferedSignal::appendData : la cantidad de bytes no es múltiplo de la cantidad de canales");
  const int frameCount = static_cast<int>(values / channelCount);
  const auto* source = static_cast<const unsigned char*>(frames);
  for (int f = 0; f < frameCount; ++f) {
    for (int c = 0; c < channelCount; ++c) {
      // memcpy, since the incoming bytes need not be aligned for T.
      std::memcpy(&rings[c][writePosition], source, sizeof(T));
      source += sizeof(T);
    }
    if (++writePosition == bufferSize) writePosition = 0;
  }
  advance(frameCount);
}

template <typename T>
void TBufferedSignal<T>::appendChannels(const short* const* perChannel, int n) {
  appendFrames(perChannel, n);
}

template <typename T>
void TBufferedSignal<T>::appendChannelValues(const double* const* perChannel, int n) {
  appendFrames(perChannel, n);
}

template <typename T>
template <typename U>
void TBufferedSignal<T>::appendFrames(const U* const* perChannel, int n) {
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < channelCount; ++c) rings[c][writePosition] = toSample<T>(perChannel[c][i]);
    if (++writePosition == bufferSize) writePosition = 0;
  }
  advance(std::max(n, 0));
}

template <typename T>
void TBufferedSignal<T>::advance(int frames) {
  sampleCount += frames;
  // Counts full blocks only: 250 samples in blocks of 100 give 2. The counts change before the
  // notification so that observers can already read the new samples.
  blockCount = sampleCount / blockSize;
  notifyObservers();
}

// The member definitions live in this source file, so another sample type needs its own
// instantiation here to link.
template class TBufferedSignal<short>;
template class TBufferedSignal<double>;
