/*
 * Checks a signal kept as a raw file: a header of fixed size, then interleaved 16-bit
 * little-endian frames, one sample per channel. sampleOf gives the expected value of any channel
 * and frame, so appendFrames can write through any of the three append calls and expectFrames and
 * expectWholeChannels can recompute what must come back. Reads take two paths: blocks of 4096
 * frames that can be cached and locked, and a window for frames outside them. Tests that reopen a
 * file end the writer's scope first. Failure tests compare the full error text and, where it
 * matters, what is left on disk.
 */
#include "TRawFileSignal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ErgoError.h"
#include "FileSizeLimit.h"
#include "TempDir.h"

namespace {

using Signal = TRawFileSignal<short>;
// A frame takes 13 * 2 = 26 bytes, the 26 found in the offsets and sizes below.
constexpr int leads = 13;

// Synthetic recording: covers the whole 16-bit range, differs by lead and by frame.
short sampleOf(int channel, int frame) {
  // The product is computed in int (under 150 million for frame 150000 of lead 12) and the cast
  // keeps the low 16 bits. The frame multiplier is odd, so a lead goes through all 65536 values
  // before it repeats.
  return static_cast<short>(frame * (2 * channel + 3) * 37 + channel * 4099);
}

// A path that cannot be opened gives an empty vector, so callers assert the size before they
// index.
std::vector<unsigned char> fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Appends frames [first, first + count) of the synthetic recording, in one of the three
// ways a recording reaches a file.
void appendFrames(Signal& signal, int first, int count, int way) {
  const int channels = signal.getChannelCount();
  std::vector<std::vector<short>> lanes(channels, std::vector<short>(count));
  std::vector<std::vector<double>> values(channels, std::vector<double>(count));
  std::vector<short> interleaved;
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < channels; ++c) {
      lanes[c][i] = sampleOf(c, first + i);
      // The fraction points away from zero, so only truncation restores the sample: 4099 becomes
      // 4099.75 and -5 becomes -5.75. Rounding would give 4100 and -6.
      values[c][i] = lanes[c][i] + (lanes[c][i] < 0 ? -0.75 : 0.75);  // truncated back
      interleaved.push_back(lanes[c][i]);
    }
  }
  // Pointers are taken once the lanes are filled; resizing a lane after this would leave them
  // dangling.
  std::vector<const short*> lanePointers;
  std::vector<const double*> valuePointers;
  for (int c = 0; c < channels; ++c) {
    lanePointers.push_back(lanes[c].data());
    valuePointers.push_back(values[c].data());
  }
  // appendData takes a size in bytes, while the two calls below take a count of frames.
  if (way == 0) signal.appendData(interleaved.data(), interleaved.size() * sizeof(short));
  if (way == 1) signal.appendChannels(lanePointers.data(), count);
  if (way == 2) signal.appendChannelValues(valuePointers.data(), count);
}

// A failed ASSERT returns from this helper only, so the calling test goes on.
void expectFrames(Signal& signal, int first, int count) {
  for (int c = 0; c < signal.getChannelCount(); ++c)
    for (int i = first; i < first + count; ++i)
      ASSERT_EQ(signal.getSample(c, i), sampleOf(c, i)) << c << " " << i;
}

// Asks for one sample before the start and one after the end, both of which must read as 0. Sample
// i therefore lands in out[i + 1].
void expectWholeChannels(Signal& signal, int frames) {
  std::vector<double> out(frames + 2);
  for (int c = 0; c < signal.getChannelCount(); ++c) {
    signal.getSamples(c, -1, frames + 2, out.data());
    ASSERT_EQ(out.front(), 0.0);
    ASSERT_EQ(out.back(), 0.0);
    for (int i = 0; i < frames; ++i) ASSERT_EQ(out[i + 1], sampleOf(c, i)) << c << " " << i;
  }
}

TEST(TRawFileSignal, RecordingRoundTripsWhileGrowingAndAfterReopening) {
  TempDir dir;
  const auto path = dir / "00000001.ecg";
  const int total = 150000;
  const std::string header = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ergoFile version=\"1\"/>";
  {
    Signal signal(path.string(), leads, 250, 4096, FileMode::create);
    signal.writeHeader(header.c_str(), static_cast<int>(header.size()) + 1);
    int written = 0;
    for (int chunk = 0; written < total; ++chunk) {
      // Chunks run from 250 to 928 frames. The 7 sizes and 3 append ways have no common factor, so
      // 21 chunks in a row pair each size with each way; the min cuts the last chunk to end
      // exactly at total.
      const int count = std::min(total - written, 250 + chunk % 7 * 113);
      appendFrames(signal, written, count, chunk % 3);
      written += count;
      ASSERT_EQ(signal.getSampleCount(), written);
      // While a file is being created only full blocks count: 5000 frames give 1, and the other
      // 904 stay outside the block table.
      ASSERT_EQ(signal.getBlockCount(), written / 4096);
      if (chunk % 16 == 0) {
        expectFrames(signal, written - count, count);  // the tail, through the window
        expectFrames(signal, written / 2, 3);          // cached blocks
      }
    }
    expectWholeChannels(signal, total);
  }

  const std::vector<unsigned char> bytes = fileBytes(path);
  // 4096 + 150000 * 26 = 3904096 bytes, so nothing is stored between or after the frames.
  ASSERT_EQ(bytes.size(), 4096u + total * 2u * leads);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + header.size()), header);
  for (size_t i = header.size(); i < 4096; ++i) ASSERT_EQ(bytes[i], 0) << i;
  const short lead1 = sampleOf(1, 0);
  // Lead 1 of frame 0 follows the two bytes of lead 0. Its value is 4099, or 0x1003, stored as 03
  // then 10.
  EXPECT_EQ(bytes[4096 + 2], lead1 & 0xff);
  EXPECT_EQ(bytes[4096 + 3], (lead1 >> 8) & 0xff);

  Signal reopened(path.string(), leads, 250, 4096, FileMode::open);
  EXPECT_EQ(reopened.getSampleCount(), total);
  // 36 blocks hold 147456 frames and the remaining 2544 make the 37th. The same file counted 36
  // while it was being created.
  EXPECT_EQ(reopened.getBlockCount(), 37);  // the last, partial block is cacheable
  EXPECT_EQ(reopened.readHeader(), header);
  expectWholeChannels(reopened, total);
  expectFrames(reopened, total - 10, 10);
  EXPECT_EQ(reopened.getSample(3, total), 0);
}

TEST(TRawFileSignal, OneFileReadServesTheBlocksOfEveryLead) {
  TempDir dir;
  const auto path = dir / "leads.ecg";
  {
    Signal created(path.string(), leads, 250, 4096, FileMode::create);
    appendFrames(created, 0, 3 * 4096, 1);
  }
  Signal signal(path.string(), leads, 250, 4096, FileMode::open);
  // Frame 4100 is the fifth of block 1. This read has to come before the overwrite below, since it
  // is what brings the block into memory.
  EXPECT_EQ(signal.getSample(0, 4100), sampleOf(0, 4100));
  // Frames changed behind the signal's back after lead 0 of block 1 was loaded: the
  // other leads of that block come from the same read, block 2 from a new one.
  {
    // Opening with both in and out keeps the existing content; out alone would truncate the file.
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    const std::vector<char> zeros(2 * 4096 * 26, 0);
    // Skips the header and block 0, so the zeros cover exactly blocks 1 and 2.
    out.seekp(4096 + 4096 * 26);
    out.write(zeros.data(), zeros.size());
  }
  for (int c = 1; c < leads; ++c) ASSERT_EQ(signal.getSample(c, 4100), sampleOf(c, 4100)) << c;
  // The recording had 28687 here, so a 0 can only come from a read made after the overwrite.
  EXPECT_EQ(signal.getSample(5, 2 * 4096), 0);
}

TEST(TRawFileSignal, OpensUpToTheLastWholeFrame) {
  TempDir dir;
  const auto path = dir / "partial.ecg";
  // 265 bytes follow the header: 10 frames of 26 and 5 bytes that must not count as a frame.
  std::vector<unsigned char> bytes(4096 + 26 * 10 + 5, 0);
  for (int i = 0; i < 10; ++i)
    for (int c = 0; c < leads; ++c) {
      const short v = sampleOf(c, i);
      std::memcpy(&bytes[4096 + 26 * i + 2 * c], &v, 2);
    }
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the signal opens it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  Signal signal(path.string(), leads, 250, 4096, FileMode::open);
  EXPECT_EQ(signal.getSampleCount(), 10);
  EXPECT_EQ(signal.getBlockCount(), 1);
  expectFrames(signal, 0, 10);
  // A block holds one channel's samples side by side, so block[i] is frame i of lead 12. The
  // frames missing from a partial block read as zeros up to 4096.
  const auto* block = static_cast<const short*>(signal.lockBlock(12, 0));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block[9], sampleOf(12, 9));
  for (int i = 10; i < 4096; ++i) ASSERT_EQ(block[i], 0) << i;
  signal.unlockBlock(12, 0);

  // A file shorter than its header is an empty signal.
  std::ofstream(dir / "short.ecg", std::ios::binary).write("abc", 3);
  EXPECT_EQ(Signal((dir / "short.ecg").string(), leads, 250, 4096, FileMode::open).getSampleCount(), 0);
}

TEST(TRawFileSignal, ReadsTheGrowingTailThroughTheWindow) {
  TempDir dir;
  // With a header size of 0 the frames start at byte 0 of the file.
  Signal signal((dir / "tail.ecg").string(), 2, 250, 0, FileMode::create);
  appendFrames(signal, 0, 5000, 1);
  EXPECT_EQ(signal.getBlockCount(), 1);
  // 4095 is the last sample of the only block, 4096 the first one outside it, and 5000 is past the
  // end.
  EXPECT_EQ(signal.getSample(1, 4095), sampleOf(1, 4095));
  EXPECT_EQ(signal.getSample(1, 4096), sampleOf(1, 4096));
  EXPECT_EQ(signal.getSample(1, 5000), 0);
  // Samples appended after a window read are still found.
  appendFrames(signal, 5000, 40000, 0);
  EXPECT_EQ(signal.getBlockCount(), 10);
  // Block 10 would start at 40960, so this range takes its first 10 frames from block 9 and the
  // other 4040 from beyond the blocks.
  expectFrames(signal, 40950, 4050);
  expectFrames(signal, 0, 5000);
}

TEST(TRawFileSignal, GetSamplesZeroFillsBeforeTheStartCachedOrNot) {
  TempDir dir;
  const auto path = dir / "hundred.ecg";
  auto expectLeadingZeros = [](Signal& signal) {
    std::vector<double> out(6);
    signal.getSamples(4, -3, 6, out.data());
    // The factor 1.0 makes each short a double, as a braced list does not accept the narrowing
    // conversion.
    EXPECT_EQ(out, (std::vector<double>{0, 0, 0, 1.0 * sampleOf(4, 0), 1.0 * sampleOf(4, 1),
                                        1.0 * sampleOf(4, 2)}));
  };
  {
    Signal created(path.string(), leads, 250, 4096, FileMode::create);  // 100 frames: through the window
    appendFrames(created, 0, 100, 1);
    expectLeadingZeros(created);
  }
  Signal opened(path.string(), leads, 250, 4096, FileMode::open);  // a cacheable partial block
  expectLeadingZeros(opened);
}

TEST(TRawFileSignal, IgnoresAppendsToAnOpenedFile) {
  TempDir dir;
  const auto path = dir / "opened.ecg";
  { Signal(path.string(), leads, 250, 4096, FileMode::create).writeHeader("x", 2); }
  Signal signal(path.string(), leads, 250, 4096, FileMode::open);
  // An append that is ignored must not notify observers either, so the count has to stay at 0.
  struct Counter : TSignalObserver {
    int calls = 0;
    void signalUpdated() override { ++calls; }
  } counter;
  signal.addObserver(&counter);
  appendFrames(signal, 0, 10, 0);
  appendFrames(signal, 0, 10, 1);
  appendFrames(signal, 0, 10, 2);
  EXPECT_EQ(signal.getSampleCount(), 0);
  EXPECT_EQ(counter.calls, 0);
  // Only the header is there: none of the three appends added a byte.
  EXPECT_EQ(std::filesystem::file_size(path), 4096u);
}

TEST(TRawFileSignal, AppendDataWritesWholeFramesOnly) {
  TempDir dir;
  Signal signal((dir / "odd.ecg").string(), leads, 250, 4096, FileMode::create);
  std::vector<short> frames(2 * leads);
  for (int c = 0; c < leads; ++c) frames[c] = frames[leads + c] = sampleOf(c, 0);
  // 27 / 26 is one frame. Were the extra byte kept, the next append would start off a frame
  // boundary and its samples would be read shifted.
  signal.appendData(frames.data(), 27);  // one frame and a stray byte
  signal.appendData(frames.data(), 26);
  EXPECT_EQ(signal.getSampleCount(), 2);
  EXPECT_EQ(std::filesystem::file_size(dir / "odd.ecg"), 4096u + 52u);
  EXPECT_EQ(signal.getSample(12, 1), sampleOf(12, 0));
}

TEST(TRawFileSignal, WritesTheHeaderWithinItsSize) {
  TempDir dir;
  const auto path = dir / "header.ecg";
  Signal signal(path.string(), 1, 250, 4096, FileMode::create);
  // Samples are written before the header so that a header running past 4096 bytes would visibly
  // damage them.
  appendFrames(signal, 0, 3, 1);
  const std::string longText(5000, 'h');
  signal.writeHeader(longText.c_str(), 5000);
  std::vector<unsigned char> bytes = fileBytes(path);
  ASSERT_EQ(bytes.size(), 4096u + 6u);
  EXPECT_EQ(std::count(bytes.begin(), bytes.begin() + 4096, 'h'), 4096);
  EXPECT_EQ(signal.getSample(0, 0), sampleOf(0, 0));
  // The cut text has no terminating zero: reading it is an error, not an over-read.
  try {
    signal.readHeader();
    FAIL() << "read an unterminated header";
  } catch (const ErgoError& e) {
    EXPECT_EQ(e.what(), "TRawFileSignal::readHeader : cabecera sin terminar en " + path.string());
  }

  // No terminating zero is passed here. The rest of the header is cleared, which removes the
  // earlier text and also ends the new one for readHeader.
  signal.writeHeader("0123456789", 10);
  bytes = fileBytes(path);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 10), "0123456789");
  EXPECT_EQ(std::count(bytes.begin() + 10, bytes.begin() + 4096, 0), 4086);
  EXPECT_EQ(signal.readHeader(), "0123456789");
  EXPECT_EQ(signal.getSampleCount(), 3);
}

TEST(TRawFileSignal, ReadsPastTheBlockTableThroughTheWindow) {
  TempDir dir;
  const auto path = dir / "long.ecg";
  // 100 frames more than the block table can index, so the last ones have no table entry.
  const long frames = 4096L * TSignal::blockTableSize + 100;  // a sparse file
  {
    std::ofstream(path, std::ios::binary).put(0);
    // resize_file needs an existing file, hence the single byte put first. The extended part reads
    // as zeros.
    std::filesystem::resize_file(path, frames * 2);
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.seekp((frames - 1) * 2);
    out.write("\x34\x12", 2);
  }
  Signal signal(path.string(), 1, 250, 0, FileMode::open);
  // The count is not capped at the table size; the partial last block is included.
  EXPECT_EQ(signal.getBlockCount(), TSignal::blockTableSize + 1);
  EXPECT_EQ(signal.getSample(0, static_cast<int>(frames - 1)), 0x1234);
  std::vector<double> out(3);
  // Covers the last but one sample, which is 0, the last one, and one past the end, which must be
  // zero-filled.
  signal.getSamples(0, static_cast<int>(frames - 2), 3, out.data());
  EXPECT_EQ(out, (std::vector<double>{0, 0x1234, 0}));
}

TEST(TRawFileSignal, RefusesWhatItCannotOpenOrHold) {
  TempDir dir;
  struct Case {
    std::filesystem::path path;
    // mode is an int so that a value that is neither open (0) nor create (1) can be tried.
    int channels, rate, mode;
    std::string message;
  };
  const Case cases[] = {
      {dir / "missing.ecg", leads, 250, 0,
       "error opening file " + (dir / "missing.ecg").string() + ": No such file or directory"},
      {dir / "no" / "folder.ecg", leads, 250, 1,
       "error creating file " + (dir / "no" / "folder.ecg").string() + ": No such file or directory"},
      {dir / "mode.ecg", leads, 250, 2, "invalid open mode"},
      {dir / "none.ecg", 0, 250, 1, "TSignal : la cantidad de canales debe estar entre 1 y 16"},
      {dir / "many.ecg", 17, 250, 1, "TSignal : la cantidad de canales debe estar entre 1 y 16"},
      {dir / "rate.ecg", leads, 0, 1, "TSignal : la frecuencia de muestreo debe ser mayor que 0"},
      // The zeroed header cannot be written.
      {"/dev/full", leads, 250, 1, "error creating file /dev/full: No space left on device"},
  };
  for (const Case& c : cases) {
    try {
      Signal signal(c.path.string(), c.channels, c.rate, 4096, static_cast<FileMode>(c.mode));
      ADD_FAILURE() << c.path;
    } catch (const ErgoError& e) {
      EXPECT_EQ(e.what(), c.message) << c.path;
    }
  }
  // Refused arguments must leave no file behind, so they have to be rejected before anything is
  // created.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(TRawFileSignal, ReportsFailedWrites) {
  // On Linux, writes to this device fail for lack of space. A header of 0 bytes lets the
  // constructor succeed, so the error comes from the append.
  Signal signal("/dev/full", leads, 250, 0, FileMode::create);
  for (int way = 0; way < 3; ++way) {
    // The order must match the way numbers of appendFrames, since the name is part of the expected
    // message.
    const char* operations[] = {"appendData", "appendChannels", "appendChannelValues"};
    try {
      appendFrames(signal, 0, 10, way);
      ADD_FAILURE() << way;
    } catch (const ErgoError& e) {
      EXPECT_EQ(e.what(), std::string("TRawFileSignal::") + operations[way] +
                              " : error writing file /dev/full: No space left on device");
    }
  }
}

// A full disk: the append that crosses the limit fails with the file and the system's
// reason, and the file ends with its last whole frame, counted.
TEST(TRawFileSignal, AFailedAppendKeepsWholeFramesAndNamesTheFile) {
  const char* operations[] = {"appendData", "appendChannels", "appendChannelValues"};
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(operations[way]);
    TempDir dir;
    const auto path = dir / "00000001.ecg";
    // Room for 16 frames and half of the next one.
    const std::string result = runWithFileSizeLimit(4096 + 16 * 26 + 13, [&] {
      Signal signal(path.string(), leads, 250, 4096, FileMode::create);
      appendFrames(signal, 0, 10, way);
      try {
        // The first 10 frames fit. Of these 13, 6 fit whole and half of the seventh, giving 16
        // frames in all; that half must be cut off again.
        appendFrames(signal, 10, 13, way);
        return std::string("written");
      } catch (const ErgoError& e) {
        // Message, sample count and block count travel in one string, checked outside the limited
        // run. 16 frames are short of a full block, hence the final 0.
        return std::string(e.what()) + "|" + std::to_string(signal.getSampleCount()) + "|" +
               std::to_string(signal.getBlockCount());
      }
    });
    EXPECT_EQ(result, std::string("TRawFileSignal::") + operations[way] + " : error writing file " +
                          path.string() + ": File too large|16|0");
    EXPECT_EQ(std::filesystem::file_size(path), 4096u + 16u * 26u);
    Signal reopened(path.string(), leads, 250, 4096, FileMode::open);
    EXPECT_EQ(reopened.getSampleCount(), 16);
    expectFrames(reopened, 0, 16);
  }
}

TEST(TRawFileSignal, AppendingToARemovedFileFails) {
  TempDir dir;
  const auto path = dir / "00000001.averages";
  Signal signal(path.string(), leads, 250, 0, FileMode::create);
  appendFrames(signal, 0, 200, 2);
  // On POSIX systems a file that is still open can be written after its name is removed, and the
  // data is lost on closing. The append must therefore report the missing file, not merely a
  // failed write.
  std::filesystem::remove(path);
  try {
    appendFrames(signal, 200, 200, 2);
    FAIL() << "an append to a removed file was taken as kept";
  } catch (const ErgoError& e) {
    EXPECT_EQ(e.what(), "TRawFileSignal::appendChannelValues : error writing file " + path.string() +
                            ": No such file or directory");
  }
}

}  // namespace
