// st_trends [--auto] [--detector-first] [--reference FILE] RECORD
//
// Runs a WFDB record (path without extension) through the test engine as the reference
// ST trends were taken: the record's own channels on the first leads of the live signal
// (the rest at 0) and as the study's leads, 250 Hz counts, hand-overs of 10 frames given
// straight to the engine, the protocol (one long stage) started at the first valid beat
// whose truncated heart rate is above 0, nothing flushed at the end. Prints the points of
// "STLEVEL_TREND(i)" and "STSLOPE_TREND(i)" as the reference lists them: recording time
// (s), lead, level (mm), slope (mm/s); the recording start goes to stderr. The detector
// works on a ring of the record's channels only, as the reference did: 11 silent leads
// change what it emits. --auto measures on delineated points instead of the fixed ones.
// --detector-first runs the detector before the stream filters in each hand-over. With
// --reference the points are compared with that list instead: per lead, points matched,
// missing and extra, the largest and mean difference of level and slope, and the first
// point whose level or slope differs by more than 1e-9.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "TErgoManager.h"
#include "TErgoStudy.h"
#include "TRawFileBeatList.h"
#include "TRawFileSignal.h"
#include "TTrend.h"
#include "TVclErgoDatabase.h"
#include "TXmlFileErgoEventList.h"
#include "TempDir.h"
#include "WfdbCountSource.h"

namespace {

constexpr int rate = 250;
constexpr int handOverFrames = 10;

// Counts only through the engine's own hand-over calls; the driver never starts.
class IdleSource : public TSource {
 public:
  void start() override {}
  bool isHealthy() const override { return true; }
  int getStatus() const override { return 0; }
  int available() const override { return 0; }
  int read(char*, int) override { return 0; }
  void stop() override {}
  int getChannelCount() const override { return TErgoManager::leadCount; }
  int getSampleRate() const override { return rate; }
  int getBytesPerSample() const override { return 2; }
  int getBitsPerSample() const override { return 10; }
};

class ProtocolStarter : public IErgoManagerObserver {
 public:
  explicit ProtocolStarter(TErgoManager& engine) : engine(engine) {}
  void onDataUpdated() override {}
  void onBeat(TBeat* beat) override {
    if (!engine.protocolRunning && static_cast<int>(beat->getGlobalValue(TBeat::heartRate)) > 0)
      engine.startProtocol("20240102030405");
  }
  void onProtocolStarted() override {}
  void onStageChanged() override {}
  void onProtocolEnded() override {}
  void onMessage(const char*) override {}

 private:
  TErgoManager& engine;
};

struct Point {
  double level = NAN, slope = NAN;
};
// By lead, then by time in microseconds.
using Points = std::map<int, std::map<long, Point>>;

long microseconds(double t) {
  return std::lround(t * 1e6);
}

Points enginePoints(const char* record, bool automatic, bool detectorFirst) {
  TempDir temp;
  TVclErgoDatabase db(temp / "data", temp / "DB.ini");
  db.setConfigString("process/STCalc", automatic ? "auto" : "manual");

  WfdbCountSource input(record, WfdbCountSource::Centring::offCentre);
  const int channels = input.channelCount();
  TRawFileSignal<short> samples((temp / "1.ecg").string(), channels, rate, 4096, FileMode::create);
  samples.setResolution(10);
  samples.setRange(-2.0, 2.0);
  TRawFileBeatList beats(&samples, (temp / "1.beats").string(), FileMode::create);
  TRawFileSignal<short> averages((temp / "1.averages").string(), channels, rate, 4096, FileMode::create);
  TXmlFileErgoEventList events(&samples, (temp / "1.events").string(), FileMode::create);
  TErgoStudy study;
  study.signal = &samples;
  study.beatList = &beats;
  study.averages = &averages;
  study.eventList = &events;

  TErgoProtocol protocol;
  protocol.setName("ST");
  protocol.insertStage(0)->setDuration(1e6);
  IdleSource source;
  Points points;
  {
    TErgoManager engine(&source, &study, &protocol, nullptr, db, db);
    ProtocolStarter starter(engine);
    engine.observers.push_back(&starter);
    // The detector sees the record's channels only, on a ring of its own fed alike.
    TBufferedSignal<short> detected(1024, 20480, channels, rate);
    detected.setResolution(engine.signal->getResolution());
    detected.setRange(engine.signal->getMinimum(), engine.signal->getMaximum());
    engine.beatList = std::make_unique<TBufferedBeatList>(&detected, 200);
    engine.detector = std::make_unique<TOnlineWaveletQRSDetector<short>>();
    engine.detector->addObserver(&engine);
    engine.detector->beatList = engine.beatList.get();
    engine.detector->setSignal(&detected, 0.0, 0.0);
    engine.qrsProcessing = true;
    std::vector<short> counts(handOverFrames * channels);
    std::vector<short> frames(handOverFrames * TErgoManager::leadCount);
    for (int n; (n = input.read(counts.data(), handOverFrames)) == handOverFrames;) {
      std::fill(frames.begin(), frames.end(), 0);
      for (int f = 0; f < n; ++f)
        for (int c = 0; c < channels; ++c) frames[f * TErgoManager::leadCount + c] = counts[f * channels + c];
      engine.signal->appendData(frames.data(), static_cast<unsigned>(frames.size() * sizeof(short)));
      detected.appendData(counts.data(), static_cast<unsigned>(counts.size() * sizeof(short)));
      if (detectorFirst) {
        if (engine.signal->getDuration() >=
            engine.detector->getProcessedTime() + engine.detector->getDelay() + 0.2)
          engine.detector->process();
        engine.qrsProcessing = false;
      }
      engine.onData(engine.driver.get());
      engine.qrsProcessing = true;
    }
    engine.detector->reset();
    std::fprintf(stderr, "recording start: frame %d\n", engine.recordingStart);
    for (int lead = 0; lead < channels; ++lead) {
      const std::string index = std::to_string(lead).append(")");
      const auto* levels = static_cast<TTrend*>(study.resultSet->getResult("STLEVEL_TREND(" + index));
      const auto* slopes = static_cast<TTrend*>(study.resultSet->getResult("STSLOPE_TREND(" + index));
      for (int i = 0; i < levels->getCount(); ++i)
        points[lead][microseconds(levels->getTime(i))].level = levels->getValue(i);
      for (int i = 0; i < slopes->getCount(); ++i)
        points[lead][microseconds(slopes->getTime(i))].slope = slopes->getValue(i);
    }
    engine.detector.reset();
    engine.beatList.reset();
  }
  return points;
}

Points referencePoints(const char* file) {
  Points points;
  errno = 0;
  std::ifstream in(file);
  if (!in)
    throw std::runtime_error(std::string("no se pudo abrir ") + file + ": " +
                             std::generic_category().message(errno ? errno : EIO));
  double t, level, slope;
  int lead;
  while (in >> t >> lead >> level >> slope) points[lead][microseconds(t)] = {level, slope};
  return points;
}

void compare(const Points& ours, const Points& reference) {
  for (const auto& [lead, expected] : reference) {
    const auto found = ours.find(lead);
    int matched = 0, missing = 0;
    double maxLevel = 0, maxSlope = 0, sumLevel = 0, sumSlope = 0;
    long firstApart = -1;
    for (const auto& [t, point] : expected) {
      const Point* it = nullptr;
      if (found != ours.end()) {
        const auto at = found->second.find(t);
        if (at != found->second.end()) it = &at->second;
      }
      if (!it) {
        ++missing;
        continue;
      }
      ++matched;
      const double level = std::fabs(it->level - point.level);
      const double slope = std::fabs(it->slope - point.slope);
      maxLevel = std::fmax(maxLevel, level);
      maxSlope = std::fmax(maxSlope, slope);
      sumLevel += level;
      sumSlope += slope;
      if (firstApart < 0 && (level > 1e-9 || slope > 1e-9)) firstApart = t;
    }
    const int extra = found == ours.end() ? 0 : static_cast<int>(found->second.size()) - matched;
    std::printf(
        "lead %d: reference %zu, matched %d, missing %d, extra %d; level max %.3g mean %.3g mm; "
        "slope max %.3g mean %.3g mm/s; ",
        lead, expected.size(), matched, missing, extra, maxLevel, matched ? sumLevel / matched : 0.0,
        maxSlope, matched ? sumSlope / matched : 0.0);
    if (firstApart < 0)
      std::printf("none apart\n");
    else
      std::printf("first apart at %.3f s\n", firstApart / 1e6);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool automatic = false, detectorFirst = false;
  const char* reference = nullptr;
  const char* record = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--auto") == 0)
      automatic = true;
    else if (std::strcmp(argv[i], "--detector-first") == 0)
      detectorFirst = true;
    else if (std::strcmp(argv[i], "--reference") == 0 && i + 1 < argc)
      reference = argv[++i];
    else
      record = argv[i];
  }
  if (!record) {
    std::fprintf(stderr, "usage: st_trends [--auto] [--detector-first] [--reference FILE] RECORD\n");
    return 2;
  }
  try {
    const Points points = enginePoints(record, automatic, detectorFirst);
    if (reference) {
      compare(points, referencePoints(reference));
      return 0;
    }
    std::map<std::pair<long, int>, Point> inOrder;
    for (const auto& [lead, byTime] : points)
      for (const auto& [t, point] : byTime) inOrder[{t, lead}] = point;
    for (const auto& [at, point] : inOrder)
      std::printf("%.6f %d %.17g %.17g\n", at.first / 1e6, at.second, point.level, point.slope);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "st_trends: %s\n", e.what());
    return 1;
  }
  return 0;
}
