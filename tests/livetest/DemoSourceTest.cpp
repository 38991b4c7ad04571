/*
 * Replays small recordings through TSimRealTimeSourceDouble and checks the converted samples, the
 * looping, the refusals and the pacing. A test writes its recording into a temporary folder,
 * builds a source on it and starts it; readSamples then waits for enough bytes and decodes them.
 * Numbered frames make the value of a sample tell which frame it came from, so a gap, a repeat or
 * a restart shows in the values. The sleep function handed to the source sets the speed: shortened
 * for most tests, real for those about real time, and recording for the pacing test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <mutex>
#include <vector>

#include "ErgoError.h"
#include "MainThread.h"
#include "TSimRealTimeSourceDouble.h"
#include "TempDir.h"

namespace {

constexpr int channels = 13;
// A delivered frame is 13 samples of 2 bytes, 26 bytes; a frame in the recording is 13 doubles,
// 104 bytes.
constexpr int frameBytes = channels * 2;

// Writes frames of doubles (little-endian), then `trailing` extra bytes.
void writeRecording(const std::filesystem::path& path, const std::vector<std::vector<double>>& frames,
                    int trailing = 0) {
  std::ofstream out(path, std::ios::binary);
  for (const auto& frame : frames)
    for (double value : frame) {
      auto bits = std::bit_cast<std::uint64_t>(value);
      for (int b = 0; b < 8; ++b) out.put(static_cast<char>(bits >> (8 * b) & 0xFF));
    }
  for (int i = 0; i < trailing; ++i) out.put('\x7F');
}

// Frame k (from 1) holds k counts in every lead at gain 2.0 (k x 2/512 mV is exact).
std::vector<std::vector<double>> numberedFrames(int count) {
  std::vector<std::vector<double>> frames;
  for (int k = 1; k <= count; ++k) frames.emplace_back(channels, k * 2.0 / 512);
  return frames;
}

// Sleeps a thousandth of the asked time, so that a replay runs fast.
void fastSleep(std::chrono::duration<double> time) {
  // A pause of 28 ms shrinks to 28 microseconds.
  std::this_thread::sleep_for(time / 1000);
}

// Waits until the whole request is queued, because a read takes no more than is waiting, and
// processes events meanwhile.
std::vector<std::int16_t> readSamples(TSource& source, int frames) {
  std::vector<char> bytes(static_cast<std::size_t>(frames) * frameBytes);
  EXPECT_TRUE(processEventsUntil([&] { return source.available() >= static_cast<int>(bytes.size()); }));
  EXPECT_EQ(source.read(bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
  std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * channels);
  // The low byte comes first. The unsigned casts stop a negative byte from spreading its sign: 00
  // FF gives 65280, which becomes -256 as a 16-bit value.
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] = static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                           static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  return samples;
}

// Lead 0 of each frame.
std::vector<int> firstLead(const std::vector<std::int16_t>& samples) {
  std::vector<int> values;
  for (std::size_t i = 0; i < samples.size(); i += channels) values.push_back(samples[i]);
  return values;
}

class DemoSource : public testing::Test {
 protected:
  // Building a source does not need the file: a missing one is reported by start, so a test may
  // write the recording afterwards.
  TSimRealTimeSourceDouble makeSource(TSimRealTimeSourceDouble::Sleep sleep = fastSleep) {
    return TSimRealTimeSourceDouble(file.string(), channels, 250, 2.0, 2, 10, 0, std::move(sleep));
  }

  TempDir dir;
  // Must stay below dir, whose path its initialiser uses.
  std::filesystem::path file = dir / "demo.ecg";
};

}  // namespace

// At gain 2.0 and 10 bits, 1 mV is 512 / 2 = 256 counts. Fractions are cut towards zero and the
// result is held to -512..511: 1.999 mV is 511.7 and gives 511, 0.003 mV is 0.77 and gives 0, and
// 2.0 mV would be 512 but gives 511.
TEST_F(DemoSource, ConvertsValuesToTenBitCountsOfTheGain) {
  struct Case {
    double mV;
    int counts;
  };
  const Case cases[channels] = {{1.0, 256},
                                {-1.0, -256},
                                {2.0, 511},
                                {-2.0, -512},
                                {5.0, 511},
                                {-5.0, -512},
                                {0.003, 0},
                                {-0.003, 0},
                                {0.0079, 2},
                                {-0.0079, -2},
                                {1.999, 511},
                                {-1.9999, -511},
                                {std::numeric_limits<double>::quiet_NaN(), 0}};
  std::vector<double> values;
  // Each case takes one lead, so a single frame carries them all.
  for (const auto& c : cases) values.push_back(c.mV);
  writeRecording(file, {values});
  auto source = makeSource();
  source.start();
  auto samples = readSamples(source, 1);
  for (int c = 0; c < channels; ++c) EXPECT_EQ(samples[c], cases[c].counts) << cases[c].mV << " mV";
}

TEST_F(DemoSource, LoopsOverWholeFramesWithoutGapOrRepeat) {
  // 50 extra bytes are less than a frame of 104, so they must be left out of the loop.
  for (int trailing : {0, 50}) {
    SCOPED_TRACE(trailing);
    writeRecording(file, numberedFrames(5), trailing);
    auto source = makeSource();
    source.start();
    EXPECT_EQ(firstLead(readSamples(source, 12)), (std::vector<int>{1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}));
    source.stop();
    // A restart begins again at frame 1, and what was queued before the stop must not appear.
    source.start();
    EXPECT_EQ(firstLead(readSamples(source, 3)), (std::vector<int>{1, 2, 3}));
  }
}

TEST_F(DemoSource, IsIdleBeforeStartAndAfterStop) {
  writeRecording(file, numberedFrames(5));
  auto source = makeSource(TSimRealTimeSourceDouble::realTimeSleep);
  char buffer[frameBytes];
  EXPECT_FALSE(source.isHealthy());
  EXPECT_EQ(source.available(), 0);
  EXPECT_EQ(source.read(buffer, frameBytes), 0);
  source.stop();
  source.start();
  // A second start while running must neither fail nor disturb the frames, which are checked
  // below.
  source.start();
  EXPECT_TRUE(source.isHealthy());
  EXPECT_EQ(source.getStatus(), 0);
  ASSERT_TRUE(processEventsUntil([&] { return source.available() >= 3 * frameBytes; }));
  // A read of more than is waiting takes what is waiting, in order (the replay adds
  // 182 bytes every 28 ms meanwhile).
  std::vector<char> all(static_cast<std::size_t>(source.available()) + (1 << 20));
  int taken = source.read(all.data(), static_cast<int>(all.size()));
  EXPECT_GE(taken, 3 * frameBytes);
  EXPECT_LT(taken, static_cast<int>(all.size()));
  // Each is the low byte of lead 0, in frames 1 and 2.
  EXPECT_EQ(all[0], 1);
  EXPECT_EQ(all[frameBytes], 2);
  source.stop();
  source.stop();
  EXPECT_FALSE(source.isHealthy());
  // Stopping also empties the queue, including frames that arrived after the large read.
  EXPECT_EQ(source.available(), 0);
  EXPECT_EQ(source.read(buffer, frameBytes), 0);
  EXPECT_EQ(source.getChannelCount(), channels);
  EXPECT_EQ(source.getSampleRate(), 250);
  EXPECT_EQ(source.getBytesPerSample(), 2);
  EXPECT_EQ(source.getBitsPerSample(), 10);
}

TEST_F(DemoSource, RefusesRecordingsItCannotReplay) {
  auto source = makeSource();
  try {
    source.start();
    FAIL() << "a missing file starts";
  } catch (const ErgoError& e) {
    EXPECT_EQ(e.what(), "no se pudo abrir el archivo " + file.string() + ": No such file or directory");
  }
  EXPECT_FALSE(source.isHealthy());

  // Doubles are four times as wide as the 2-byte samples, so this is 104 - 1 = 103 bytes.
  writeRecording(file, {}, frameBytes * 4 - 1);  // less than one frame of 13 doubles
  try {
    source.start();
    FAIL() << "a recording without a whole frame starts";
  } catch (const std::exception& e) {
    EXPECT_EQ(e.what(), "el archivo de demostración no contiene ninguna trama completa: " + file.string());
  }
  EXPECT_FALSE(source.isHealthy());
  EXPECT_EQ(source.available(), 0);

  // The same source must start after two refusals, and a single frame is enough to loop over.
  writeRecording(file, numberedFrames(1));
  source.start();
  EXPECT_TRUE(source.isHealthy());
}

TEST_F(DemoSource, AReaderThatEndsOnItsOwnMakesTheSourceUnhealthy) {
  writeRecording(file, numberedFrames(5));
  {
    SCOPED_TRACE("3-byte samples");
    TSimRealTimeSourceDouble source(file.string(), channels, 250, 2.0, 3, 10, 0, fastSleep);
    source.start();
    EXPECT_TRUE(processEventsUntil([&] { return !source.isHealthy(); }));
    EXPECT_EQ(source.available(), 0);
  }
  {
    SCOPED_TRACE("recording emptied while it plays");
    auto source = makeSource();
    source.start();
    // Having a frame first proves that the replay is under way before the file is cut.
    readSamples(source, 1);
    std::filesystem::resize_file(file, 0);
    EXPECT_TRUE(processEventsUntil([&] { return !source.isHealthy(); }));
  }
}

// The injected sleep notes how many frames were out and how long a pause was asked. At 7 / 250 =
// 0.028 s a pause, ten seconds are passed after 358 pauses, with 358 x 7 = 2506 frames out.
TEST_F(DemoSource, PacesTenSecondsInBurstsOfSevenFramesWithAnInjectedClock) {
  writeRecording(file, numberedFrames(250));
  struct Pacing {
    std::mutex mutex;
    std::vector<std::pair<int, double>> sleeps;  // frames delivered, seconds asked
    double slept = 0.0;
    TSource* source = nullptr;
  } pacing;
  std::atomic<bool> tenSeconds = false;
  auto source = makeSource([&](std::chrono::duration<double> time) {
    std::lock_guard lock(pacing.mutex);
    // Once ten seconds have been asked, nothing more is noted; the short real pause keeps the
    // reader from spinning until the test stops it.
    if (pacing.slept >= 10.0) {
      tenSeconds = true;
      std::this_thread::sleep_for(1ms);
      return;
    }
    // Nobody reads in this test, so the bytes waiting count everything delivered since the start.
    pacing.sleeps.emplace_back(pacing.source->available() / frameBytes, time.count());
    pacing.slept += time.count();
  });
  // The sleep function uses this pointer, so it must be set before start.
  pacing.source = &source;
  source.start();
  ASSERT_TRUE(processEventsUntil([&] { return tenSeconds.load(); }));
  source.stop();

  std::lock_guard lock(pacing.mutex);
  double slept = 0.0;
  for (auto [frames, time] : pacing.sleeps) {
    // Frames out are compared with the pauses asked before this one: at the first, 7 / 250 - 0 =
    // 0.028 s, the most allowed.
    EXPECT_LE(frames / 250.0 - slept, 0.028 + 1e-9);
    EXPECT_NEAR(time, 0.028, 1e-9);
    slept += time;
  }
  EXPECT_NEAR(pacing.sleeps.back().first, 2500, 7);
}

TEST_F(DemoSource, ReplaysInRealTimeNeverMoreThan28MillisecondsAhead) {
  writeRecording(file, numberedFrames(250));
  auto source = makeSource(TSimRealTimeSourceDouble::realTimeSleep);
  // Taken before start, so that start-up time can lower the measured lead but not raise it.
  auto begin = std::chrono::steady_clock::now();
  source.start();
  double maximumLead = -1.0;
  int frames = 0;
  // Room for 2520 whole frames, more than ten seconds of signal, so the buffer does not cut a read
  // short.
  std::vector<char> buffer(1 << 16);
  for (;;) {
    int taken = source.read(buffer.data(), static_cast<int>(buffer.size()));
    frames += taken / frameBytes;
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    if (elapsed >= 10.0) break;
    maximumLead = std::max(maximumLead, frames / 250.0 - elapsed);
    std::this_thread::sleep_for(2ms);
  }
  source.stop();
  EXPECT_LE(maximumLead, 0.028);
  // Only a loaded machine delays the reader, and never ahead of time.
  EXPECT_LE(frames, 2500 + 7);
  // Nine seconds' worth of frames, which leaves a slow machine a tenth of the time.
  EXPECT_GE(frames, 2250);
}
