// The on-line detector on a real recording, fed as the live test feeds it.
#include <gtest/gtest.h>

#include <vector>

#include "BeatScore.h"
#include "TBufferedBeatList.h"
#include "TBufferedSignal.h"
#include "TOnlineWaveletQRSDetector.h"
#include "WfdbAnnotation.h"
#include "WfdbCountSource.h"
#include "WfdbRecord.h"

namespace {

const std::filesystem::path mitdb = std::filesystem::path(ONDRELIX_ECG_DATA_DIR) / "mitdb";

class BeatTimes : public IOnlineQRSDetectorObserver {
 public:
  void beatDetected(TOnlineQRSDetector*, TBeat* beat) override {
    if (beat->valid) times.push_back(beat->getMeasure(0, TBeat::fiducialTime));
  }
  std::vector<double> times;
};

TEST(WfdbRecord, ReadsHeaderSamplesAndAnnotations) {
  WfdbRecord record(mitdb / "100");
  ASSERT_EQ(record.signalCount(), 2);
  EXPECT_EQ(record.frequency(), 360.0);
  EXPECT_EQ(record.sampleCount(), 650000);
  EXPECT_EQ(record.signal(0).format, 212);
  EXPECT_EQ(record.signal(1).gain, 200.0);
  EXPECT_EQ(record.signal(1).baseline, 1024);
  EXPECT_EQ(record.signal(0).description, "MLII");
  int adc[2];
  ASSERT_TRUE(record.readFrame(adc));
  EXPECT_EQ(adc[0], 995);  // the header's initial values
  EXPECT_EQ(adc[1], 1011);
  long frames = 1;
  while (record.readFrame(adc)) ++frames;
  EXPECT_EQ(frames, 650000);

  const auto annotations = readWfdbAnnotations(mitdb / "100.atr");
  long beats = 0;
  for (const auto& a : annotations) beats += a.isBeat();
  EXPECT_EQ(beats, 2273);
  EXPECT_EQ(annotations.back().sample, 649991);
}

// 105 is noisy of its own and has tall P waves: a detection on the P or on noise just before
// a QRS must not delete that QRS.
TEST(QRSDetectorRecord, FindsTheBeatsOfMitBihRecords) {
  const struct {
    const char* record;
    double least;  // Se and +P, %
  } cases[] = {{"100", 99.5}, {"105", 98.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    WfdbCountSource source(mitdb / c.record, false);
    TBufferedSignal<short> signal(1024, 20480, source.channelCount(), WfdbCountSource::Rate);
    signal.setResolution(10);
    signal.setRange(-2.0, 2.0);
    TBufferedBeatList beats(&signal, 200);
    TOnlineWaveletQRSDetector<short> detector;
    BeatTimes found;
    detector.addObserver(&found);
    detector.beatList = &beats;
    detector.setSignal(&signal, 0.0, 0.0);

    // Hand-overs of 10 frames; the detector runs once 0.2 s beyond its look-ahead arrived.
    std::vector<short> counts(10 * source.channelCount());
    while (const int frames = source.read(counts.data(), 10)) {
      signal.appendData(counts.data(), static_cast<unsigned>(frames * source.channelCount() * sizeof(short)));
      if (signal.getDuration() >= detector.getProcessedTime() + detector.getDelay() + 0.2) detector.process();
    }
    detector.reset();

    std::vector<double> reference;
    for (const auto& a : readWfdbAnnotations(mitdb / (std::string(c.record) + ".atr")))
      if (a.isBeat()) reference.push_back(a.sample / 360.0);
    const BeatScore score = scoreBeats(reference, found.times);
    EXPECT_GE(score.sensitivity(), c.least);
    EXPECT_GE(score.positivePredictivity(), c.least);
    EXPECT_EQ(beats.getCount(), 200);
  }
}

}  // namespace
