/*
 * Tests the sample ring that keeps the most recent samples of several channels. Most tests feed it
 * with appendRamp, whose values encode both channel and sample index, so a misplaced sample shows
 * up as a wrong number. Samples are addressed by their index since the first append, not by their
 * place in the buffer, and those outside the kept window read as 0. Further tests cover byte
 * input, value conversion, block access and the sizes the constructor refuses.
 */
#include "TBufferedSignal.h"

#include <gtest/gtest.h>

#include <vector>

#include "ErgoError.h"

namespace {

// Appends `count` frames whose channel c sample i is 100 c + first + i.
void appendRamp(TBufferedSignal<short>& ring, int first, int count) {
  std::vector<std::vector<short>> data(ring.getChannelCount(), std::vector<short>(count));
  std::vector<const short*> channels;
  for (int c = 0; c < ring.getChannelCount(); ++c) {
    for (int i = 0; i < count; ++i) data[c][i] = static_cast<short>(100 * c + first + i);
    // The pointers refer to buffers in data, which is fully sized beforehand and lives until the
    // append below has returned.
    channels.push_back(data[c].data());
  }
  ring.appendChannels(channels.data(), count);
}

TEST(TBufferedSignal, KeepsTheLastBufferOfSamples) {
  TBufferedSignal<short> ring(4, 8, 2, 250);
  appendRamp(ring, 0, 10);
  EXPECT_EQ(ring.getSampleCount(), 10);
  EXPECT_EQ(ring.getBlockCount(), 2);
  // Ten samples went into a ring of eight, so indexes 2 to 9 remain. Index 1 held 101 and now
  // reads as 0, like index 10, which does not exist yet.
  EXPECT_EQ(ring.getSample(1, 1), 0);
  EXPECT_EQ(ring.getSample(1, 2), 102);
  EXPECT_EQ(ring.getSample(1, 9), 109);
  EXPECT_EQ(ring.getSample(1, 10), 0);
  EXPECT_EQ(ring.getSample(1, -1), 0);
}

TEST(TBufferedSignal, ReadsStayRightOverManyLapsAndOddChunks) {
  TBufferedSignal<short> ring(16, 64, 3, 250);
  int appended = 0;
  // Chunk sizes run 1, 6, 11 and so on up to 41, then go on from 9. They seldom match the block of
  // 16, so appends start and end at many places within a block.
  for (int chunk = 1; appended < 1000; chunk = chunk % 37 + 5) {
    appendRamp(ring, appended, chunk);
    appended += chunk;
    std::vector<double> out(80);
    // The 80 indexes read start 70 before the end: 6 are already overwritten, 64 are kept and 10
    // lie in the future.
    ring.getSamples(2, appended - 70, 80, out.data());
    for (int k = 0; k < 80; ++k) {
      const int i = appended - 70 + k;
      const bool kept = i >= 0 && i >= appended - 64 && i < appended;
      ASSERT_EQ(out[k], kept ? 200 + i : 0) << i;
      ASSERT_EQ(ring.getSample(2, i), kept ? 200 + i : 0) << i;
    }
  }
}

TEST(TBufferedSignal, GetSamplesZeroFillsOutsideTheWindow) {
  TBufferedSignal<short> ring(4, 8, 1, 250);
  appendRamp(ring, 5, 2);
  // The fill value 9.0 shows that the zeros are really written and not just left over.
  std::vector<double> out(5, 9.0);
  ring.getSamples(0, -2, 5, out.data());
  EXPECT_EQ(out, (std::vector<double>{0, 0, 5, 6, 0}));
}

TEST(TBufferedSignal, AppendDataTakesWholeFramesOnly) {
  TBufferedSignal<short> ring(4, 8, 13, 250);
  std::vector<short> frames(14);
  for (int c = 0; c < 13; ++c) frames[c] = static_cast<short>(c + 1);
  // A frame is 13 channels of 2 bytes, or 26 bytes. The 24 bytes tried further down make only 12
  // samples, so they are refused and the count stays at 2.
  ring.appendData(frames.data(), 26);
  ring.appendData(frames.data(), 27);  // the odd byte is ignored
  EXPECT_EQ(ring.getSampleCount(), 2);
  EXPECT_EQ(ring.getSample(12, 1), 13);
  try {
    ring.appendData(frames.data(), 24);
    FAIL() << "accepted a partial frame";
  } catch (const ErgoError& e) {
    EXPECT_STREQ(
        e.what(),
        "TBufferedSignal::appendData : la cantidad de bytes no es múltiplo de la cantidad de canales");
  }
  EXPECT_EQ(ring.getSampleCount(), 2);
}

TEST(TBufferedSignal, ConvertsValuesToTheSampleType) {
  // Fractions are cut towards zero, so -3.9 becomes -3. Values too large for a short keep their
  // low 16 bits: 32768 turns into -32768, and 65537.7 into 1.
  const double values[] = {3.9, -3.9, 32768.0, 65537.7};
  const double* channels[] = {values};
  TBufferedSignal<short> shorts(4, 8, 1, 250);
  shorts.appendChannelValues(channels, 4);
  EXPECT_EQ(shorts.getSample(0, 0), 3);
  EXPECT_EQ(shorts.getSample(0, 1), -3);
  EXPECT_EQ(shorts.getSample(0, 2), -32768);
  EXPECT_EQ(shorts.getSample(0, 3), 1);

  TBufferedSignal<double> doubles(4, 8, 1, 250);
  doubles.appendChannels(channels, 4);
  std::vector<double> out(4);
  doubles.getSamples(0, 0, 4, out.data());
  EXPECT_EQ(out, std::vector<double>(values, values + 4));
  EXPECT_EQ(doubles.getSample(0, 1), -3);
  const short raw[] = {-7};
  const short* rawChannels[] = {raw};
  doubles.appendChannels(rawChannels, 1);
  EXPECT_EQ(doubles.getSample(0, 4), -7);
}

TEST(TBufferedSignal, LoadsBlocksOfTheCurrentLapOnly) {
  TBufferedSignal<short> ring(4, 8, 1, 250);
  appendRamp(ring, 0, 14);  // blocks 0-2 complete; lap = 2
  auto block = [&](int b) {
    const auto* data = static_cast<const short*>(ring.lockBlock(0, b));
    std::vector<short> copy;
    // The data is copied before the unlock, and the unlock is made even when the lock gave no
    // data.
    if (data) copy.assign(data, data + 4);
    ring.unlockBlock(0, b);
    return copy;
  };
  EXPECT_EQ(block(2), (std::vector<short>{8, 9, 10, 11}));
  // Block 1 held samples 4 to 7, but samples 12 and 13 have begun to overwrite its place, so it
  // reads as zeros. Block 3 is still incomplete and gives no data at all.
  EXPECT_EQ(block(1), (std::vector<short>{0, 0, 0, 0}));
  EXPECT_TRUE(block(3).empty());
}

TEST(TBufferedSignal, RefusesABufferThatIsNotAWholeNumberOfBlocks) {
  // Both 0 and -8 divide evenly by 4, so a remainder test alone would let them through.
  for (int bufferSize : {10, 0, -8}) {
    try {
      TBufferedSignal<short> ring(4, bufferSize, 1, 250);
      ADD_FAILURE() << bufferSize;
    } catch (const ErgoError& e) {
      EXPECT_STREQ(e.what(), "TBufferedSignal : bufferSize debe ser múltiplo de blockSize");
    }
  }
  // The buffer size is valid here, so it is the 17 channels that are refused.
  EXPECT_THROW(TBufferedSignal<double>(4, 8, 17, 250), ErgoError);
}

}  // namespace
