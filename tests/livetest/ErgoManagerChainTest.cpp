// The test engine's live chain: construction from the settings, detection and recording
// of a synthetic ECG, the ST trends and stage means, and the ends of acquisition.
#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>

#include "EngineFixture.h"
#include "MainThread.h"

namespace {

enum Phase { rest = 0, exercise = 1, recovery = 2 };

// Built once at the first call and shared by the tests, which can't alter it. At 0.8 s between
// beats it runs at about 75 bpm.
const SyntheticEcg& ecg() {
  static const SyntheticEcg synthetic(13, SyntheticEcg::Options{.rr = 0.8, .rrVariation = 0.02});
  return synthetic;
}

class EngineChain : public EngineTest {};

TEST_F(EngineChain, BuildsTheLiveSignalFromTheSettings) {
  struct Case {
    const char* gain;
    const char* stCalc;
    double range;
    bool automatic;
  };
  // A gain without a number, or of 0, falls back to 2 mV, while "1.25mV" gives its leading number.
  // ST is manual for an empty setting or "manual" in any of the spellings tried; other text, even
  // "x", makes it automatic.
  const Case cases[] = {
      {"", "", 2.0, false},       {"0", "MANUAL", 2.0, false}, {"ganancia", "Manual", 2.0, false},
      {"3.5", "auto", 3.5, true}, {"1.25mV", "x", 1.25, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.gain) + " " + c.stCalc);
    db->setConfigString("adquisition/ECGGain", c.gain);
    db->setConfigString("process/STCalc", c.stCalc);
    // The settings are read while the engine is built, so they are written first and each case
    // gets a new engine.
    TErgoManager& e = startEngine(makeProtocol(0, 0, {{rest, 60}}));
    EXPECT_EQ(e.signal->getMaximum(), c.range);
    EXPECT_EQ(e.signal->getMinimum(), -c.range);
    EXPECT_EQ(e.automaticST, c.automatic);
    e.stop();
    engine.reset();
  }
  TErgoManager& e = startEngine(makeProtocol(0, 0, {{rest, 60}}));
  EXPECT_EQ(e.signal->getChannelCount(), 13);
  EXPECT_EQ(e.signal->getResolution(), 10);
  EXPECT_EQ(e.signal->getSampleRate(), 250);
  EXPECT_EQ(e.signal->getChannel(3)->getName(), "aVR");
  EXPECT_EQ(e.signal->getChannel(12)->getName(), "CM5");
  // 200 samples at 250 per second are 0.8 s of averaged beat.
  EXPECT_EQ(e.averager->getLength(), 200);
  EXPECT_EQ(e.getClearedLeads(), std::vector<std::uint8_t>(13, 0));
  e.setLeadCleared(4, 1);
  EXPECT_EQ(e.getClearedLeads()[4], 1);
}

TEST_F(EngineChain, RecordsFromTheProtocolStart) {
  TErgoManager& e = startEngine(makeProtocol(0, 0, {{rest, 12}, {exercise, 60, 3}}));
  feed(4, &ecg());
  ASSERT_FALSE(log.beats.empty());
  // Before the protocol starts, beats are detected and told to observers, but the study receives
  // neither samples nor beats.
  EXPECT_EQ(samples->getSampleCount(), 0);
  EXPECT_EQ(beats->getCount(), 0);
  EXPECT_LT(log.beats.back().time, 4.0);  // live times
  EXPECT_EQ(log.beats.back().signal, e.signal.get());

  // From here on the log starts the protocol from inside a beat notification, in the middle of a
  // hand-over.
  log.startAtFirstBeat = true;
  log.beats.clear();
  feed(16, &ecg());
  ASSERT_TRUE(e.protocolRunning);
  // recordingStart is an index into the live signal; as a time it is the offset between live and
  // recorded beats.
  const double t0 = e.signal->sampleToTime(e.recordingStart);
  EXPECT_GT(t0, 4.0);
  EXPECT_EQ(samples->getSampleCount(), e.signal->getSampleCount() - e.recordingStart);
  // The first sample, one inside and the last: a recording shifted by even one sample would
  // differ.
  for (int i : {0, 777, samples->getSampleCount() - 1})
    for (int c : {0, 5, 12})
      EXPECT_EQ(samples->getSample(c, i), e.signal->getSample(c, e.recordingStart + i));

  // The beat that started the protocol stays out; the later ones are recorded in order.
  std::size_t first = 0;
  while (first < log.beats.size() && int(log.beats[first].getGlobalValue(TBeat::heartRate)) <= 0) ++first;
  ASSERT_GE(beats->getCount(), 10);
  // `first` is the index of the beat that started the protocol. If it is 0 and 18 beats were told,
  // 17 must be in the study.
  ASSERT_EQ(log.beats.size() - first - 1, std::size_t(beats->getCount()));
  for (int i = 0; i < beats->getCount(); ++i) {
    const TBeat& told = log.beats[first + 1 + i];
    TBeat recorded;
    ASSERT_TRUE(beats->getBeat(i, recorded));
    // A recorded beat is told as the study holds it: numbered from 0, tied to the recorded samples
    // and timed from the protocol's start.
    EXPECT_EQ(told.id, i);
    EXPECT_EQ(told.signal, samples.get());
    EXPECT_GE(told.time, 0.0);
    EXPECT_NEAR(recorded.time, told.time, 0.001);
  }
  // The protocol starts soon after 4 s and 20 s have been fed in all, so the 12 s of rest are
  // over. Closing that stage wrote one averaged beat of 200 samples.
  EXPECT_EQ(e.currentStage, 1);
  EXPECT_EQ(averages->getSampleCount(), 200);
}

// The detector reports a beat about three beats after it: at 43 bpm the live rate stays
// known from beat to beat.
TEST_F(EngineChain, ASlowHeartKeepsItsLiveRate) {
  const SyntheticEcg slow(13, SyntheticEcg::Options{.rr = 1.4});
  log.startAtFirstBeat = true;
  TErgoManager& e = startEngine(makeProtocol(0, 0, {{rest, 120}}));
  feed(25, &slow);
  ASSERT_TRUE(e.protocolRunning);
  // Steps of 0.2 s look at the rate seven times per beat over 30 s, so a rate that dropped to 0
  // between two reports would be caught.
  for (int k = 0; k < 150; ++k) {
    feed(0.2, &slow);
    ASSERT_NEAR(e.heartRate, 60 / 1.4, 0.5) << "at " << e.signal->getDuration() << " s";
  }
}

// Stage means of ST take only the values a lead received: moving the ST point off the
// averaged beat for part of the stage (no values then) leaves its mean the mean of the
// points it got.
TEST_F(EngineChain, STTrendsAndStageMeansPerLead) {
  log.startAtFirstBeat = true;
  TErgoManager& e = startEngine(makeProtocol(0, 0, {{exercise, 60, 4}, {recovery, 60}}));
  feed(12, &ecg());
  ASSERT_TRUE(e.protocolRunning);
  // The averaged beat has only 200 samples, so this offset puts the ST point beyond its end
  // wherever the J point is.
  e.stPointOffset = 200;
  feed(4, &ecg());
  e.stPointOffset = 0;
  feed(4, &ecg());
  // Closes stage 0, whose means are then at index 0 of the per-stage arrays.
  e.nextStage();

  std::vector<double> recordedTimes;
  // Beats tied to the study's samples are the recorded ones, the only ones with a point in the
  // trends.
  for (const TBeat& told : log.beats)
    if (told.signal == samples.get()) recordedTimes.push_back(told.time);
  const int valid = int(recordedTimes.size());
  ASSERT_GT(valid, 10);
  for (int lead : {0, 6, 12}) {
    SCOPED_TRACE(lead);
    const std::vector<double> levels = trendValues("STLEVEL_TREND(" + std::to_string(lead) + ")");
    const std::vector<double> slopes = trendValues("STSLOPE_TREND(" + std::to_string(lead) + ")");
    EXPECT_EQ(slopes.size(), levels.size());
    // The 4 s without an ST point span about five beats at 0.8 s; at least four must be missing
    // from the trend.
    EXPECT_LT(int(levels.size()), valid - 3);
    EXPECT_EQ(trendTimes("STLEVEL_TREND(" + std::to_string(lead) + ")").back(), recordedTimes.back());
    // Divided by the number of values, not of beats: counting the beats without a value as zeros
    // would pull the mean towards 0.
    EXPECT_NEAR(stageValues("STLEVEL_PER_STAGE(" + std::to_string(lead) + ")")[0],
                std::accumulate(levels.begin(), levels.end(), 0.0) / levels.size(), 1e-9);
    EXPECT_NEAR(stageValues("STSLOPE_PER_STAGE(" + std::to_string(lead) + ")")[0],
                std::accumulate(slopes.begin(), slopes.end(), 0.0) / slopes.size(), 1e-9);
  }
  EXPECT_EQ(trendTimes("STSLOPE_TREND(0)").front(), recordedTimes.front());
}

// The averager is fed during detection, so the low-pass filter must already have run over
// the hand-over by then.
TEST_F(EngineChain, TheAveragerSeesTheWholeHandOverFiltered) {
  TErgoManager& e = startEngine(makeProtocol(0, 0, {{rest, 60}}));
  // The second number stays -1 until the hand-over in which the beat came is finished.
  std::vector<std::pair<int, int>> atBeats;  // low-pass count when a beat came, and at the end
  log.onDataCall = [&] {
    for (auto& pair : atBeats)
      if (pair.second < 0) pair.second = e.lowpassFilter->output->getSampleCount();
  };
  struct BeatWatch : IErgoManagerObserver {
    void onDataUpdated() override {}
    void onBeat(TBeat*) override { beats->emplace_back(engine->lowpassFilter->output->getSampleCount(), -1); }
    void onProtocolStarted() override {}
    void onStageChanged() override {}
    void onProtocolEnded() override {}
    void onMessage(const char*) override {}
    TErgoManager* engine;
    std::vector<std::pair<int, int>>* beats;
  } watch;
  watch.engine = &e;
  watch.beats = &atBeats;
  // Put before the log, so the count is taken as soon as the engine tells of the beat.
  e.observers.push_front(&watch);
  feed(10, &ecg());
  ASSERT_GT(atBeats.size(), 5u);
  // Equal counts mean that the filter added nothing after the beat was told; had it run later, the
  // averager would have worked on output still missing its newest samples.
  for (const auto& [atBeat, atEnd] : atBeats) EXPECT_EQ(atBeat, atEnd);
}

// Recording a beat shifts only the recorded copy: the averager keeps 20 s of live time
// behind the newest beat however late the protocol started.
TEST_F(EngineChain, TheAveragingWindowStaysTwentySecondsOfLiveTime) {
  TErgoManager& e = startEngine(makeProtocol(0, 0, {{rest, 600}}));
  feed(8, &ecg());
  log.startAtFirstBeat = true;
  feed(32, &ecg());
  ASSERT_TRUE(e.protocolRunning);
  const double t0 = e.signal->sampleToTime(e.recordingStart);
  ASSERT_GT(t0, 8.0);

  std::vector<double> liveTimes;
  for (const TBeat& told : log.beats)
    liveTimes.push_back(told.getMeasure(0, TBeat::fiducialTime) + (told.signal == samples.get() ? t0 : 0.0));
  const double newest = liveTimes.back();
  int inWindow = 0;
  for (std::size_t i = 0; i < log.beats.size(); ++i)
    if (newest - liveTimes[i] < 20.0 && log.beats[i].valid) ++inWindow;
  // 20 s hold about 25 beats at 0.8 s; this keeps the comparison below from passing on a nearly
  // empty window.
  EXPECT_GT(inWindow, 20);
  // The synthetic beats share one shape, so the dominant class should hold every valid beat of the
  // window. If the averager saw recorded times, its window would be off by t0.
  EXPECT_EQ(e.averager->getDominantCount(), inWindow);
}

TEST_F(EngineChain, DeletingARunningEngineEndsAcquisition) {
  Watchdog watchdog(20s, "engine deletion");
  startEngine(makeProtocol(0, 0, {{rest, 60}}));
  // Without this wait the engine could be deleted before its thread had started the source, and
  // the test would prove nothing.
  ASSERT_TRUE(processEventsUntil([&] { return source.starts == 1; }));
  engine.reset();
  EXPECT_EQ(source.stops, 1);
  EXPECT_FALSE(source.isHealthy());
}

TEST_F(EngineChain, AFailingHandOverEndsAcquisitionWithItsMessage) {
  Watchdog watchdog(20s, "failing hand-over");
  // Thrown in the main thread while the engine is telling its observers of new data.
  log.onDataCall = [] { throw std::runtime_error("disco lleno"); };
  startEngine(makeProtocol(0, 0, {{rest, 60}}));
  source.putFrames(50, 0);
  ASSERT_TRUE(processEventsUntil([&] { return !log.events.empty(); }));
  EXPECT_EQ(log.events, std::vector<std::string>{"message: Error: disco lleno"});
  ASSERT_TRUE(processEventsUntil([&] { return source.stops == 1; }));
  source.putFrames(50, 0);
  processEventsFor(50ms);
  // The first 50 frames were already in the signal when the observer threw; the 50 offered
  // afterwards are never read.
  EXPECT_EQ(engine->signal->getSampleCount(), 50);
  // Stopping an engine whose acquisition has already ended must do no harm.
  engine->stop();
}

TEST_F(EngineChain, ASourceThatFailsIsReported) {
  Watchdog watchdog(20s, "failing source");
  startEngine(makeProtocol(0, 0, {{rest, 60}}));
  ASSERT_TRUE(processEventsUntil([&] { return source.starts == 1; }));
  // Fails only once acquisition is running, so this is a source lost midway; the engine turns the
  // driver's stop into a message of its own.
  source.healthy = false;
  ASSERT_TRUE(processEventsUntil([&] { return !log.events.empty(); }));
  EXPECT_EQ(log.events, std::vector<std::string>{std::string("message: ") + TErgoManager::sourceError});
  ASSERT_TRUE(processEventsUntil([&] { return source.stops == 1; }));
}

}  // namespace
