#pragma once
// File kind of TSignal: interleaved little-endian 16-bit frames (channel 0 first) behind
// a fixed-size header. Complete 4096-frame blocks are read through the block cache; the
// growing tail of a created file is read through a window of up to 16384 frames.
// Under the block cache, the last few frame blocks read are kept as read, with all their
// leads, so that loading the other leads' blocks of the same frames reads the file once.
// FileMode::open opens an existing file (appends are then ignored; a file that cannot be
// written is opened for reading), FileMode::create creates or truncates.
// Failures raise a message naming the file and the system's reason. An append that fails
// (no space, an I/O error, the file removed) leaves the file ending with its last whole
// frame.
#include <string>
#include <vector>

#include "CFile.h"
#include "FileMode.h"
#include "TSignal.h"

template <typename T>
class TRawFileSignal : public TSignal {
 public:
  static constexpr int fileBlockSize = 4096;
  static constexpr int windowSize = 16384;
  static constexpr int frameBlockSlots = 4;

  TRawFileSignal(const std::string& path, int channels, int sampleRate, int headerSize, FileMode mode);
  ~TRawFileSignal() override;

  // Writes min(length, headerSize) bytes of the text at offset 0 and zeros up to the
  // header size. Callers include the terminating zero in the length.
  void writeHeader(const char* text, int length);
  // The header text up to its terminating zero; an unterminated header is an error.
  std::string readHeader();

  int getSample(int channel, int index) override;
  void getSamples(int channel, int first, int count, double* out) override;
  void* loadBlock(int channel, int block) override;
  void freeBlock(void* data) override;
  void appendData(const void* frames, unsigned bytes) override;
  void appendChannels(const short* const* perChannel, int n) override;
  void appendChannelValues(const double* const* perChannel, int n) override;
  using TSignal::appendChannels;

  const std::string& getPath() const { return path; }
  int getHeaderSize() const { return headerSize; }

 private:
  long frameBytes() const { return 2L * channelCount; }
  long frameOffset(long frame) const { return headerSize + frame * frameBytes(); }
  // Reads up to `frames` whole frames from `first` into `bytes`; the number read.
  int readFrames(long first, int frames, std::vector<unsigned char>& bytes);
  // Writes the bytes at the end of the file, recounts and tells the observers.
  void appendBytes(const unsigned char* bytes, size_t size, const char* operation);
  void cutToWholeFrames();
  // The counts of a file of `end` bytes.
  void recount(long end);
  template <typename U>
  void appendFrames(const U* const* perChannel, int n, const char* operation);
  int readThroughWindow(int channel, int index);
  struct FrameBlock {
    int block = -1;
    int count = 0;  // whole frames read
    std::vector<unsigned char> bytes;
  };
  // The frames of block `block` as read from the file, read at most once while held.
  const FrameBlock& frameBlock(int block);

  std::string path;
  CFile file;
  FileMode mode;
  int headerSize;
  std::vector<T> windows;  // channel-major, windowSize samples per channel
  int windowStart = 0;
  int windowCount = 0;
  std::vector<unsigned char> frameBuffer;  // reused by reads and appends
  std::vector<FrameBlock> frameBlocks;     // up to frameBlockSlots, replaced in load order
  int nextFrameBlockSlot = 0;
};

extern template class TRawFileSignal<short>;
