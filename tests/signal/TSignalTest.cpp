#include "TSignal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ErgoError.h"

namespace {

// A kind whose sample i of channel c is 1000 c + i, with a log of block loads and frees.
class RampSignal : public TSignal {
 public:
  RampSignal(int channels, int samples, int blockSize = 4) : TSignal(channels, 250, blockSize) {
    sampleCount = samples;
    blockCount = samples / blockSize;
  }
  ~RampSignal() override { releaseBlocks(); }

  int getSample(int channel, int index) override { return 1000 * channel + index; }
  void getSamples(int, int, int, double*) override {}
  void* loadBlock(int channel, int block) override {
    loads.emplace_back(channel, block);
    return new int[blockSize]();
  }
  void freeBlock(void* data) override {
    ++frees;
    if (destructionFrees) ++*destructionFrees;
    freed.push_back(data);
    delete[] static_cast<int*>(data);
  }
  void setBlockCount(int count) { blockCount = count; }
  int loaded() const { return static_cast<int>(loads.size()) - frees; }

  std::vector<std::pair<int, int>> loads;
  std::vector<void*> freed;
  int frees = 0;
  int* destructionFrees = nullptr;  // counts past the signal's life
};

class CountingObserver : public TSignalObserver {
 public:
  CountingObserver(std::vector<int>& log, int id) : log(log), id(id) {}
  void signalUpdated() override { log.push_back(id); }

 private:
  std::vector<int>& log;
  int id;
};

TEST(TSignal, ConvertsTimeToTheNearestSampleTruncatingTowardZero) {
  RampSignal signal(1, 0);
  const std::pair<double, int> cases[] = {{0.0041, 1}, {0.0061, 2}, {-0.003, 0}, {-0.01, -2}, {2.0, 500}};
  for (auto [t, sample] : cases) EXPECT_EQ(signal.timeToSample(t), sample) << t;
  EXPECT_DOUBLE_EQ(signal.sampleToTime(125), 0.5);
}

TEST(TSignal, KeepsLsbInStepWithRangeAndResolution) {
  RampSignal signal(1, 500);
  EXPECT_DOUBLE_EQ(signal.getLSB(), 2.0 / 65536);
  signal.setResolution(10);
  signal.setRange(-5.0, 5.0);
  EXPECT_DOUBLE_EQ(signal.getLSB(), 10.0 / 1024);
  signal.setResolution(12);
  EXPECT_DOUBLE_EQ(signal.getLSB(), 10.0 / 4096);
  EXPECT_DOUBLE_EQ(signal.getDuration(), 2.0);
}

TEST(TSignal, RefusesChannelCountsAndRatesItCannotHold) {
  struct Case {
    int channels, rate, blockSize;
    const char* message;
  };
  const Case cases[] = {
      {0, 250, 4, "TSignal : la cantidad de canales debe estar entre 1 y 16"},
      {17, 250, 4, "TSignal : la cantidad de canales debe estar entre 1 y 16"},
      {13, 0, 4, "TSignal : la frecuencia de muestreo debe ser mayor que 0"},
      {13, 250, 0, "TSignal : blockSize debe ser mayor que 0"},
  };
  for (const Case& c : cases) {
    try {
      struct Kind : TSignal {
        Kind(int ch, int rate, int bs) : TSignal(ch, rate, bs) {}
        int getSample(int, int) override { return 0; }
        void getSamples(int, int, int, double*) override {}
        void* loadBlock(int, int) override { return nullptr; }
        void freeBlock(void*) override {}
      } kind(c.channels, c.rate, c.blockSize);
      ADD_FAILURE() << "accepted " << c.channels << " channels at " << c.rate << " Hz";
    } catch (const ErgoError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
  EXPECT_EQ(RampSignal(16, 0).getChannelCount(), 16);
}

TEST(TSignal, FindsChannelsByExactName) {
  RampSignal signal(3, 0);
  signal.getChannel(1)->setName("aVR");
  signal.getChannel(2)->setName("aVR");
  EXPECT_EQ(signal.findChannel("aVR"), signal.getChannel(1));
  EXPECT_EQ(signal.findChannel("avr"), nullptr);
  EXPECT_EQ(signal.getChannel(2)->getIndex(), 2);
  EXPECT_EQ(signal.getChannel(2)->getSignal(), &signal);
}

TEST(TSignal, TellsObserversInRegistrationOrderOnEveryAppend) {
  RampSignal signal(1, 0);
  std::vector<int> log;
  CountingObserver first(log, 1), second(log, 2);
  signal.addObserver(&first);
  signal.addObserver(&second);
  const short frame[1] = {0};
  const short* channels[1] = {frame};
  const double values[1] = {0.0};
  const double* valueChannels[1] = {values};
  signal.appendData(frame, sizeof frame);
  signal.appendChannels(channels, 1);
  signal.appendChannelValues(valueChannels, 1);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 1, 2, 1, 2}));
}

TEST(BlockCache, HoldsAtMost49UnlockedBlocksAndEvictsInLoadOrder) {
  RampSignal signal(2, 4 * 200);
  // 49 blocks over both channels, each unlocked after use.
  for (int b = 0; b < 49; ++b) {
    ASSERT_NE(signal.lockBlock(b % 2, b), nullptr);
    signal.unlockBlock(b % 2, b);
  }
  EXPECT_EQ(signal.loaded(), 49);
  // Using the first-loaded block again does not renew it, nor reload it.
  void* first = signal.lockBlock(0, 0);
  signal.unlockBlock(0, 0);
  EXPECT_EQ(signal.loads.size(), 49u);

  // Every further block evicts exactly one, the oldest load first.
  for (int b = 49; b < 120; ++b) {
    signal.lockBlock(1, b);
    signal.unlockBlock(1, b);
    EXPECT_EQ(signal.loaded(), 49);
  }
  ASSERT_EQ(signal.frees, 71);
  EXPECT_EQ(signal.freed.front(), first);
  // Block 0 was evicted: locking it loads it again.
  signal.lockBlock(0, 0);
  EXPECT_EQ(signal.loads.back(), std::make_pair(0, 0));
  signal.unlockBlock(0, 0);
}

TEST(BlockCache, EvictsOnlyUnlockedBlocksAndGrowsWhenAllAreLocked) {
  RampSignal signal(1, 4 * 100);
  for (int b = 0; b < 49; ++b) signal.lockBlock(0, b);
  signal.unlockBlock(0, 10);
  signal.lockBlock(0, 49);  // evicts block 10, the only unlocked one
  ASSERT_EQ(signal.frees, 1);
  signal.lockBlock(0, 50);  // everything locked: nothing evicted
  EXPECT_EQ(signal.frees, 1);
  EXPECT_EQ(signal.loaded(), 50);
  // Locks are counted: a block locked twice stays after one unlock.
  signal.lockBlock(0, 0);
  signal.unlockBlock(0, 0);
  for (int b = 1; b <= 50; ++b)
    if (b != 10) signal.unlockBlock(0, b);
  signal.lockBlock(0, 51);
  signal.lockBlock(0, 52);
  EXPECT_EQ(signal.loads[signal.loads.size() - 1], std::make_pair(0, 52));
  EXPECT_EQ(signal.frees, 3);  // blocks 1 and 2, not block 0
  EXPECT_EQ(signal.lockBlock(0, 0), signal.lockBlock(0, 0));
  EXPECT_EQ(signal.frees, 3);
}

TEST(BlockCache, RefusesBlocksOutsideTheCountTheTableAndTheChannels) {
  RampSignal signal(2, 4 * 10);
  EXPECT_EQ(signal.lockBlock(0, 10), nullptr);
  EXPECT_EQ(signal.lockBlock(0, -1), nullptr);
  EXPECT_EQ(signal.lockBlock(2, 0), nullptr);
  EXPECT_EQ(signal.lockBlock(-1, 0), nullptr);
  // A block count beyond the table never indexes past it.
  signal.setBlockCount(TSignal::blockTableSize + 10);
  EXPECT_NE(signal.lockBlock(1, TSignal::blockTableSize - 1), nullptr);
  EXPECT_EQ(signal.lockBlock(1, TSignal::blockTableSize), nullptr);
  signal.unlockBlock(1, TSignal::blockTableSize + 5);
  signal.unlockBlock(5, 0);
  EXPECT_EQ(signal.loads.size(), 1u);
}

TEST(TSignal, DestructionFreesLockedAndUnlockedBlocks) {
  int frees = 0;
  {
    RampSignal signal(1, 40);
    signal.lockBlock(0, 0);
    signal.lockBlock(0, 1);
    signal.unlockBlock(0, 1);
    signal.destructionFrees = &frees;
  }
  EXPECT_EQ(frees, 2);
}

TEST(TChannel, EnvelopeSpreadsTheRemainderAndChainsColumns) {
  RampSignal signal(1, 1000);
  std::vector<int> mins(32, -7), maxs(32, -7);
  signal.getChannel(0)->getMinMaxEnvelope(0, 100, mins.data(), maxs.data(), 1, 30, false);
  EXPECT_EQ(mins[0], -7);
  EXPECT_EQ(mins[31], -7);
  // On a ramp a column's max is its last sample, and each column starts at the last
  // sample of the previous one.
  int wide = 0;
  int previousEnd = 0;
  for (int i = 1; i <= 30; ++i) {
    EXPECT_EQ(mins[i], i == 1 ? 0 : maxs[i - 1]) << i;
    const int width = maxs[i] + 1 - previousEnd;
    EXPECT_TRUE(width == 3 || width == 4) << i;
    wide += width == 4;
    previousEnd = maxs[i] + 1;
  }
  EXPECT_EQ(wide, 10);
  EXPECT_EQ(maxs[30], 99);
}

TEST(TChannel, EnvelopeSamplesLongColumnsAndWritesNothingForTooFewSamples) {
  RampSignal signal(2, 100000);
  std::vector<int> mins(10, -7), maxs(10, -7);
  signal.getChannel(1)->getMinMaxEnvelope(0, 5, mins.data(), maxs.data(), 0, 10, false);
  EXPECT_EQ(mins, std::vector<int>(10, -7));
  // 100 samples a column: every 7th sample is read ((100 - 1) >> 4) + 1.
  signal.getChannel(1)->getMinMaxEnvelope(0, 1000, mins.data(), maxs.data(), 0, 10, false);
  EXPECT_EQ(mins[0], 1000);
  EXPECT_EQ(maxs[0], 1000 + 98);
  EXPECT_EQ(mins[1], 1000 + 98);
}

TEST(TChannel, EnvelopeWrapsBackAtTheEndOfTheSignal) {
  RampSignal signal(1, 100);
  std::vector<int> mins(4), maxs(4);
  // Columns of 20 samples (every second one read) from 60: the second reaches the end, and
  // the next goes on from sample 19 (80 back), still starting from the last sample read.
  signal.getChannel(0)->getMinMaxEnvelope(60, 80, mins.data(), maxs.data(), 0, 4, true);
  EXPECT_EQ(std::make_pair(mins[1], maxs[1]), std::make_pair(78, 99));
  EXPECT_EQ(std::make_pair(mins[2], maxs[2]), std::make_pair(19, 99));
  EXPECT_EQ(std::make_pair(mins[3], maxs[3]), std::make_pair(39, 59));
}

}  // namespace
