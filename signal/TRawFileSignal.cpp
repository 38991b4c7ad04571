/*
 * Reads and writes interleaved 16-bit sample frames stored behind a fixed-size header. Reads go
 * either through per-channel cached blocks, cut out of whole frame blocks kept as raw bytes, or
 * through one sliding window decoded for all channels at once. The append calls turn their input
 * into file bytes and meet in a single write routine, which updates the sample and block counts
 * and notifies observers, or trims the file and raises an error. All of it shares one file
 * position, so each operation seeks first.
 */
#include "TRawFileSignal.h"

#include <algorithm>
#include <cerrno>

#include "ErgoError.h"

namespace {

// The bytes FE FF combine to 65534, which the cast to short turns into -2.
short sampleAt(const unsigned char* bytes) {
  return static_cast<short>(bytes[0] | bytes[1] << 8);
}

void putSample(unsigned char* bytes, short v) {
  bytes[0] = static_cast<unsigned char>(v);
  bytes[1] = static_cast<unsigned char>(static_cast<unsigned short>(v) >> 8);
}

short toFileSample(short v) {
  return v;
}
short toFileSample(double v) {
  return TSignal::toSample16(v);
}

}  // namespace

// When opening, a partly filled last block counts too, since appends are ignored and it cannot
// grow: 5000 samples give two blocks. When creating, the header is filled with zeros at once, so
// that frames appended at the end of the file start at headerSize.
template <typename T>
TRawFileSignal<T>::TRawFileSignal(const std::string& path, int channels, int sampleRate, int headerSize,
                                  FileMode mode)
    : TSignal(channels, sampleRate, fileBlockSize), path(path), mode(mode), headerSize(headerSize) {
  static_assert(std::is_same_v<T, short>, "sample files hold 16-bit samples");
  if (mode == FileMode::open) {
    file = openExisting(path);
    if (!file) throw fileError("error opening file", path, errno);
    std::fseek(file.get(), 0, SEEK_END);
    const long size = std::ftell(file.get());
    sampleCount = size > headerSize ? static_cast<int>((size - headerSize) / frameBytes()) : 0;
    blockCount = (sampleCount + fileBlockSize - 1) / fileBlockSize;
  } else if (mode == FileMode::create) {
    file = openFile(path, "wb+");
    if (!file) throw fileError("error creating file", path, errno);
    if (headerSize > 0) {
      const std::vector<char> zeros(headerSize);
      // A short write need not set errno; clearing it keeps an older error out of the message.
      errno = 0;
      if (std::fwrite(zeros.data(), 1, zeros.size(), file.get()) != zeros.size() ||
          std::fflush(file.get()) != 0)
        throw fileError("error creating file", path, errno);
    }
  } else {
    throw ErgoError("invalid open mode");
  }
}

// Blocks are released here because the base destructor could no longer reach this class's
// freeBlock.
template <typename T>
TRawFileSignal<T>::~TRawFileSignal() {
  releaseBlocks();
}

template <typename T>
void TRawFileSignal<T>::writeHeader(const char* text, int length) {
  if (headerSize <= 0) return;
  // The buffer starts as zeros and is written whole, so a shorter text leaves nothing of a longer
  // earlier one.
  std::vector<char> header(headerSize);
  std::copy_n(text, std::clamp(length, 0, headerSize), header.begin());
  errno = 0;
  if (std::fseek(file.get(), 0, SEEK_SET) != 0 ||
      std::fwrite(header.data(), 1, header.size(), file.get()) != header.size() ||
      std::fflush(file.get()) != 0 || isRemoved(file.get()))
    throw fileError("TRawFileSignal::writeHeader : error writing file", path, errno);
}

template <typename T>
std::string TRawFileSignal<T>::readHeader() {
  std::vector<char> header(std::max(headerSize, 0));  // bytes past the end of the file read as zeros
  if (!header.empty() && std::fseek(file.get(), 0, SEEK_SET) == 0)
    std::fread(header.data(), 1, header.size(), file.get());
  const auto end = std::find(header.begin(), header.end(), '\0');
  if (end == header.end()) throw ErgoError("TRawFileSignal::readHeader : cabecera sin terminar en " + path);
  return std::string(header.begin(), end);
}

template <typename T>
int TRawFileSignal<T>::readFrames(long first, int frames, std::vector<unsigned char>& bytes) {
  bytes.resize(static_cast<size_t>(frames) * frameBytes());
  // The seek also meets the stdio rule that a stream open for update be repositioned between
  // writing and reading.
  if (std::fseek(file.get(), frameOffset(first), SEEK_SET) != 0) return 0;
  // fread counts complete items of one frame, so a torn frame at the end is not reported.
  return static_cast<int>(std::fread(bytes.data(), frameBytes(), frames, file.get()));
}

template <typename T>
int TRawFileSignal<T>::getSample(int channel, int index) {
  if (index < 0 || index >= sampleCount) return 0;
  const int block = index / fileBlockSize;
  if (isCacheable(block)) {
    if (const auto* data = static_cast<const T*>(lockBlock(channel, block))) {
      // Copied before unlocking, after which the block's memory may no longer be held.
      const int value = data[index % fileBlockSize];
      unlockBlock(channel, block);
      return value;
    }
  }
  return readThroughWindow(channel, index);
}

template <typename T>
int TRawFileSignal<T>::readThroughWindow(int channel, int index) {
  // A window read while the file was shorter has a smaller windowCount, so an index appended since
  // falls outside it and forces a new read.
  if (windowCount == 0 || index < windowStart || index >= windowStart + windowCount) {
    windowStart = index - windowSize / 2;
    if (windowStart < 0) {
      windowStart = 0;
    } else if (sampleCount < index + windowSize / 2) {
      // Near the end the window slides back to stay full: with 20000 samples and index 19000 it
      // starts at 3616 rather than 10808.
      windowStart = sampleCount <= windowSize ? 0 : sampleCount - windowSize;
    }
    windowCount = readFrames(windowStart, windowSize, frameBuffer);
    windows.resize(static_cast<size_t>(channelCount) * windowSize);
    for (int f = 0; f < windowCount; ++f)
      for (int c = 0; c < channelCount; ++c)
        windows[static_cast<size_t>(c) * windowSize + f] = sampleAt(&frameBuffer[f * frameBytes() + 2 * c]);
  }
  const int offset = index - windowStart;
  return offset < windowCount ? windows[static_cast<size_t>(channel) * windowSize + offset] : 0;
}

template <typename T>
void TRawFileSignal<T>::getSamples(int channel, int first, int count, double* out) {
  if (count <= 0) return;
  // Positions outside the signal stay zero: with first = -10 and count = 20, out[0] to out[9] are
  // zeros and out[10] is sample 0.
  std::fill(out, out + count, 0.0);
  const int from = std::max(first, 0);
  const int to = std::min(first + count, sampleCount);  // one past the last in-range sample
  if (from >= to) return;
  if (!isCacheable(from / fileBlockSize) || !isCacheable((to - 1) / fileBlockSize)) {
    for (int i = from; i < to; ++i) out[i - first] = getSample(channel, i);
    return;
  }
  for (int i = from; i < to;) {
    const int block = i / fileBlockSize;
    // Each pass stops at a block edge: 4000 to 8999 is copied as 4000-4095, 4096-8191 and
    // 8192-8999.
    const int end = std::min(to, (block + 1) * fileBlockSize);
    const auto* data = static_cast<const T*>(lockBlock(channel, block));
    const T* begin = data + (i - block * fileBlockSize);
    std::copy(begin, begin + (end - i), out + (i - first));
    unlockBlock(channel, block);
    i = end;
  }
}

template <typename T>
void* TRawFileSignal<T>::loadBlock(int channel, int block) {
  if (block >= blockCount) return nullptr;
  const FrameBlock& frames = frameBlock(block);
  // Zero-initialised, so the part of a last block past the end of the file reads as 0. The array
  // is to be given back through freeBlock.
  T* data = new T[fileBlockSize]();
  const unsigned char* sample = frames.bytes.data() + 2 * channel;
  for (int f = 0; f < frames.count; ++f, sample += frameBytes()) data[f] = sampleAt(sample);
  return data;
}

// The reference holds only until the next call, which may reuse the slot or reallocate the vector.
template <typename T>
const typename TRawFileSignal<T>::FrameBlock& TRawFileSignal<T>::frameBlock(int block) {
  for (const FrameBlock& held : frameBlocks)
    if (held.block == block) return held;
  if (static_cast<int>(frameBlocks.size()) < frameBlockSlots) frameBlocks.emplace_back();
  // While the vector is filling, this index is the element just added; once full, it is the slot
  // loaded longest ago.
  FrameBlock& slot = frameBlocks[nextFrameBlockSlot];
  nextFrameBlockSlot = (nextFrameBlockSlot + 1) % frameBlockSlots;
  slot.block = block;
  slot.count = readFrames(static_cast<long>(block) * fileBlockSize, fileBlockSize, slot.bytes);
  return slot;
}

template <typename T>
void TRawFileSignal<T>::freeBlock(void* data) {
  delete[] static_cast<T*>(data);
}

template <typename T>
void TRawFileSignal<T>::appendBytes(const unsigned char* bytes, size_t size, const char* operation) {
  errno = 0;
  // Flushing brings out errors that buffering would hide, and the removal test is needed because
  // an unlinked file can still accept writes.
  const bool written = std::fseek(file.get(), 0, SEEK_END) == 0 &&
                       (size == 0 || std::fwrite(bytes, 1, size, file.get()) == size) &&
                       std::fflush(file.get()) == 0 && !isRemoved(file.get());
  if (!written) {
    // Saved first, as the file calls made while trimming may overwrite errno.
    const int error = errno;
    cutToWholeFrames();
    throw fileError(std::string("TRawFileSignal::") + operation + " : error writing file", path, error);
  }
  recount(std::ftell(file.get()));
  notifyObservers();
}

// After a failed append: the file ends with its last whole frame, as if the write had
// stopped there, and the counts follow.
template <typename T>
void TRawFileSignal<T>::cutToWholeFrames() {
  std::clearerr(file.get());
  const long end = fileSize(file.get());
  if (end < 0) return;
  // With a 1024-byte header and 3 channels, an end at 1088 is cut to 1084, ten whole frames. A
  // file no longer than its header is left alone.
  const long whole = end <= headerSize ? end : frameOffset((end - headerSize) / frameBytes());
  if (whole < end && !cutFile(file.get(), whole)) return;
  const int before = sampleCount;
  recount(whole);
  // Whole frames that reached the file before the failure stay and count as samples, so observers
  // must hear of them.
  if (sampleCount != before) notifyObservers();
}

template <typename T>
void TRawFileSignal<T>::recount(long end) {
  sampleCount = end > headerSize ? static_cast<int>((end - headerSize) / frameBytes()) : 0;
  // Rounded down, unlike on opening: a block cached while partly filled would go stale as the file
  // grows. 5000 samples give one block.
  blockCount = sampleCount / fileBlockSize;
}

// The byte count is rounded down to whole frames: 20 bytes with 3 channels write 18.
template <typename T>
void TRawFileSignal<T>::appendData(const void* frames, unsigned bytes) {
  if (mode != FileMode::create) return;
  // Whole frames only: a stray byte would shift every later frame.
  const size_t whole = bytes / frameBytes() * frameBytes();
  appendBytes(static_cast<const unsigned char*>(frames), whole, "appendData");
}

template <typename T>
template <typename U>
void TRawFileSignal<T>::appendFrames(const U* const* perChannel, int n, const char* operation) {
  if (mode != FileMode::create) return;
  // The buffer is shared with the window reads, which copy their samples out, so overwriting it
  // leaves the current window intact. A negative n becomes an empty append.
  frameBuffer.resize(static_cast<size_t>(std::max(n, 0)) * frameBytes());
  unsigned char* out = frameBuffer.data();
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < channelCount; ++c, out += 2) putSample(out, toFileSample(perChannel[c][i]));
  appendBytes(frameBuffer.data(), frameBuffer.size(), operation);
}

template <typename T>
void TRawFileSignal<T>::appendChannels(const short* const* perChannel, int n) {
  appendFrames(perChannel, n, "appendChannels");
}

template <typename T>
void TRawFileSignal<T>::appendChannelValues(const double* const* perChannel, int n) {
  appendFrames(perChannel, n, "appendChannelValues");
}

// The member definitions are visible only in this source, so another sample type would need its
// own instantiation here, besides passing the constructor's assertion.
template class TRawFileSignal<short>;
