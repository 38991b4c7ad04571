/*
 * Feeds a driver by hand and checks what reaches its signal and its observers. The driver reads
 * the source on a thread of its own but tells observers in the main thread, so the tests pump
 * main-thread events until the recorder shows the expected result. Observers join before start(),
 * and each source, signal and recorder must outlive the driver that uses it. The lifetime test at
 * the end covers drivers deleted while a chunk is still waiting to be handed over.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "ErgoError.h"
#include "FakeSource.h"
#include "MainThread.h"
#include "TBufferedSignal.h"
#include "TSimRealTimeSourceDouble.h"
#include "TVclErgoDriver.h"
#include "TempDir.h"

namespace {

struct Recorder : IErgoDriverObserver {
  void onData(TErgoDriver* driver) override {
    chunkEnds.push_back(driver->getSignal()->getSampleCount());
    // Runs after the count is logged, so a hook that throws still leaves its chunk in chunkEnds.
    if (onDataCall) onDataCall();
  }
  void onStop(TErgoDriver*) override { ++stops; }
  void onError(TErgoDriver*, const std::string& text) override { errors.push_back(text); }

  std::vector<int> chunkEnds;  // sample count of the signal after each chunk
  int stops = 0;
  std::vector<std::string> errors;
  std::function<void()> onDataCall;
};

class ErgoDriver : public testing::Test {
 protected:
  void SetUp() override { driver->observers.push_back(&recorder); }
  // Some tests have already stopped the driver and others never start it, so stop() has to bear
  // both a second call and a call without a start.
  void TearDown() override { driver->stop(); }

  // Gives the driver thread time for several polls.
  void letItPoll() { processEventsFor(150ms); }

  FakeSource source;
  TBufferedSignal<short> signal{1024, 20480, FakeSource::channels, 250};
  Recorder recorder;
  // Declared last and so destroyed first, while the source, signal and recorder it points to still
  // exist.
  std::unique_ptr<TVclErgoDriver> driver = std::make_unique<TVclErgoDriver>(&source, &signal);
};

}  // namespace

TEST_F(ErgoDriver, ReadsWholeFramesInChunksOfMoreThanAFifthOfASecondToOneSecond) {
  driver->start();
  // At 250 frames per second 12 frames are 48 ms, too few for a chunk; the 13th brings them to 52
  // ms and releases all of them together.
  source.putFrames(12, 5);
  // That nothing happens can't be waited for as a condition, so the driver gets a fixed time in
  // which it could have read.
  letItPoll();
  EXPECT_TRUE(recorder.chunkEnds.empty());
  source.putFrames(1, 5);
  ASSERT_TRUE(processEventsUntil([&] { return recorder.chunkEnds.size() == 1; }));
  EXPECT_EQ(recorder.chunkEnds, std::vector<int>{13});

  source.putFrames(300, 6);
  ASSERT_TRUE(processEventsUntil([&] { return recorder.chunkEnds.size() == 3; }));
  // The counts are cumulative: of the 300 waiting frames one chunk takes 250, a full second, and
  // the next the remaining 50, so 13 becomes 263 and then 313.
  EXPECT_EQ(recorder.chunkEnds, (std::vector<int>{13, 263, 313}));
  // Samples 12 and 13 lie on either side of the seam between the first two chunks, where the fed
  // value changes from 5 to 6; 312 is the last sample read.
  EXPECT_EQ(signal.getSample(12, 12), 5);
  EXPECT_EQ(signal.getSample(0, 13), 6);
  EXPECT_EQ(signal.getSample(12, 312), 6);
  EXPECT_EQ(recorder.stops, 0);
}

TEST_F(ErgoDriver, LeavesAPartialFrameWaitingUntilItIsWhole) {
  driver->start();
  source.putFrames(13, 7);
  source.putBytes(std::vector<char>(10, 1));
  ASSERT_TRUE(processEventsUntil([&] { return recorder.chunkEnds.size() == 1; }));
  // The 10 bytes stay in the source rather than in the driver, so the rest of the frame can simply
  // be appended behind them.
  EXPECT_EQ(source.available(), 10);
  std::vector<char> rest(FakeSource::frameBytes - 10, 1);
  source.putBytes(rest);
  // With the completed frame these make 13, just enough for a second chunk.
  source.putFrames(12, 7);
  ASSERT_TRUE(processEventsUntil([&] { return recorder.chunkEnds.size() == 2; }));
  EXPECT_EQ(recorder.chunkEnds.back(), 26);
  // Both bytes of each sample are 1, so it reads 0x0101 in either byte order. Channel 0 came with
  // the first 10 bytes and channel 12 with the rest; a slip in the framing would mix in the 7s
  // around them.
  EXPECT_EQ(signal.getSample(0, 13), 0x0101);
  EXPECT_EQ(signal.getSample(12, 13), 0x0101);
  EXPECT_EQ(signal.getSample(12, 14), 7);
}

TEST_F(ErgoDriver, ZeroesClearedLeadsFromTheNextChunk) {
  driver->setClearFlag(2, 1);
  driver->setClearFlag(12, 1);
  driver->start();
  source.putFrames(13, 9);
  ASSERT_TRUE(processEventsUntil([&] { return recorder.chunkEnds.size() == 1; }));
  for (int c = 0; c < FakeSource::channels; ++c)
    EXPECT_EQ(signal.getSample(c, 5), c == 2 || c == 12 ? 0 : 9) << c;
  // No frames are waiting at this point, so the change falls cleanly between two chunks: sample 5
  // belongs to the first, sample 20 to the second.
  driver->setClearFlag(2, 0);
  EXPECT_EQ(driver->getClearFlag(2), 0);
  EXPECT_EQ(driver->getClearFlag(12), 1);
  source.putFrames(13, 9);
  ASSERT_TRUE(processEventsUntil([&] { return recorder.chunkEnds.size() == 2; }));
  EXPECT_EQ(signal.getSample(2, 20), 9);
  EXPECT_EQ(signal.getSample(12, 20), 0);
}

TEST_F(ErgoDriver, StoppingARunningDriverTellsNobody) {
  driver->start();
  source.putFrames(20, 1);
  ASSERT_TRUE(processEventsUntil([&] { return recorder.chunkEnds.size() == 1; }));
  driver->stop();
  // onStop is kept for an acquisition that ends by itself; whoever calls stop() knows already.
  EXPECT_EQ(recorder.stops, 0);
  EXPECT_TRUE(recorder.errors.empty());
  EXPECT_EQ(source.starts, 1);
  // Checked without pumping events, so the source must be stopped by the time stop() returns.
  EXPECT_EQ(source.stops, 1);
}

TEST_F(ErgoDriver, AFailingOrShortSourceEndsAcquisitionWithOnStop) {
  source.healthy = false;
  driver->start();
  ASSERT_TRUE(processEventsUntil([&] { return recorder.stops == 1; }));
  EXPECT_TRUE(recorder.chunkEnds.empty());
  // Observers may hear of the end before the source is stopped, so this is waited for separately.
  EXPECT_TRUE(processEventsUntil([&] { return source.stops == 1; }));

  FakeSource shortSource;
  // The source announces more bytes than its 5 frames hold, so the read comes up short. That
  // counts as an end of acquisition, not as an error, and the incomplete chunk is not handed over.
  shortSource.overstated = FakeSource::frameBytes * 20;
  shortSource.putFrames(5, 1);
  Recorder shortRecorder;
  {
    TVclErgoDriver shortDriver(&shortSource, &signal);
    shortDriver.observers.push_back(&shortRecorder);
    shortDriver.start();
    ASSERT_TRUE(processEventsUntil([&] { return shortRecorder.stops == 1; }));
  }
  EXPECT_TRUE(shortRecorder.chunkEnds.empty());
  EXPECT_TRUE(shortRecorder.errors.empty());
  // The driver was deleted at the end of the block above, so its thread is over and the count is
  // final.
  EXPECT_EQ(shortSource.stops, 1);
}

TEST_F(ErgoDriver, ReportsFailuresWithTheirMessage) {
  struct Case {
    const char* what;
    std::function<void()> fail;
    // Chooses the thread that fails: the main thread through the recorder's hook, or the driver's
    // through the source's start.
    bool inOnData;
    const char* text;
  };
  // A thrown message is shown after "Error: ", whether it is an ErgoError or a standard exception;
  // a thrown int carries no text and gets a fixed one.
  const Case cases[] = {
      {"message text from the source", [] { throw ErgoError("fallo"); }, false, "Error: fallo"},
      {"exception from the source", [] { throw std::runtime_error("fallo"); }, false, "Error: fallo"},
      {"anything else from the source", [] { throw 42; }, false, "Error no especificado de la aplicación"},
      {"exception in the main thread", [] { throw std::runtime_error("en onData"); }, true,
       "Error: en onData"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSource failing;
    Recorder failures;
    (c.inOnData ? failures.onDataCall : failing.onStart) = c.fail;
    // One chunk's worth, needed by the onData case, whose hook runs only when a chunk is handed
    // over.
    failing.putFrames(13, 1);
    TVclErgoDriver failingDriver(&failing, &signal);
    failingDriver.observers.push_back(&failures);
    failingDriver.start();
    ASSERT_TRUE(processEventsUntil([&] { return failures.errors.size() == 1; }));
    EXPECT_EQ(failures.errors.front(), c.text);
    // A failure is told through onError alone, without an onStop after it.
    EXPECT_EQ(failures.stops, 0);
    failingDriver.stop();
    // The source is stopped exactly once even when its own start threw.
    EXPECT_EQ(failing.stops, 1);
  }
}

TEST_F(ErgoDriver, ReportsADemonstrationRecordingThatCannotBeReplayed) {
  TempDir dir;
  std::ofstream(dir / "short.ecg") << "too short";
  const std::pair<std::string, std::string> cases[] = {
      {(dir / "missing.ecg").string(), "Error: no se pudo abrir el archivo " +
                                           (dir / "missing.ecg").string() + ": No such file or directory"},
      {(dir / "short.ecg").string(),
       "Error: el archivo de demostración no contiene ninguna trama completa: " +
           (dir / "short.ecg").string()},
  };
  for (const auto& [file, text] : cases) {
    // Constructing the source with a bad file must not throw: the failure is expected later, from
    // the driver, as an onError with the file's path in it.
    TSimRealTimeSourceDouble demo(file, 13, 250, 2.0, 2, 10, 0);
    Recorder failures;
    TVclErgoDriver demoDriver(&demo, &signal);
    demoDriver.observers.push_back(&failures);
    demoDriver.start();
    ASSERT_TRUE(processEventsUntil([&] { return failures.errors.size() == 1; }));
    EXPECT_EQ(failures.errors.front(), text);
  }
}

TEST_F(ErgoDriver, AnObserverMayLeaveWhileItIsTold) {
  struct Leaving : IErgoDriverObserver {
    // Removes the entry the driver is visiting, so the notification loop can't rely on that entry
    // once the call returns.
    void onData(TErgoDriver* d) override { d->observers.remove(this); }
    void onStop(TErgoDriver* d) override { d->observers.remove(this); }
    void onError(TErgoDriver* d, const std::string&) override { d->observers.remove(this); }
  } leaving;
  // Placed in front of the recorder, so the recorder being told proves that the loop goes on past
  // the removed entry.
  driver->observers.push_front(&leaving);
  // Called directly on a driver that never started: the loop runs in this thread, with no chunk
  // behind it.
  driver->notifyData();
  EXPECT_EQ(driver->observers.size(), 1u);
  EXPECT_EQ(recorder.chunkEnds.size(), 1u);
  driver->observers.push_front(&leaving);
  driver->notifyError("x");
  EXPECT_EQ(recorder.errors, std::vector<std::string>{"x"});
  driver->observers.push_front(&leaving);
  driver->notifyStop();
  EXPECT_EQ(recorder.stops, 1);
  EXPECT_EQ(driver->observers.size(), 1u);
}

TEST(ErgoDriverLifetime, StopsAndDeletesWithHandOversPendingWithoutHangingOrLeaking) {
  // A deadlock between the main thread and the driver's would otherwise hang the whole run.
  Watchdog watchdog(120s, "stopping drivers with pending hand-overs");
  TBufferedSignal<short> signal(1024, 20480, FakeSource::channels, 250);
  Recorder recorder;
  for (int cycle = 0; cycle < 200; ++cycle) {
    FakeSource source;
    source.endless = true;
    auto driver = std::make_unique<TVclErgoDriver>(&source, &signal);
    driver->observers.push_back(&recorder);
    driver->start();
    // The thread has read a chunk and now waits for the main thread to take it.
    while (source.reads == 0) std::this_thread::sleep_for(100us);
    // Even cycles stop and then delete, odd ones delete a running driver; both must end the thread
    // before the cycle's source goes out of scope.
    if (cycle % 2 == 0) driver->stop();
    driver.reset();
    ASSERT_EQ(source.stops, 1) << cycle;
  }
  // The loop pumps no events itself, so these chunks were taken while the driver was being stopped
  // or deleted: the thread waiting on its hand-over is released by serving it.
  EXPECT_GE(recorder.chunkEnds.size(), 200u);
  EXPECT_EQ(recorder.stops, 0);
  EXPECT_TRUE(recorder.errors.empty());
  // Hand-overs queued for deleted drivers are dropped.
  processEventsFor(50ms);

  // A driver that never started ends at once.
  FakeSource idle;
  { TVclErgoDriver never(&idle, &signal); }
  EXPECT_EQ(idle.starts, 0);
}
