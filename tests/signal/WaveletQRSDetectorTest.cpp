#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "SyntheticEcg.h"
#include "TBufferedSignal.h"
#include "TConvolutionStreamFilter.h"
#include "TOnlineWaveletQRSDetector.h"
#include "WfdbCountSource.h"

namespace {

using Detector = TOnlineWaveletQRSDetector<short>;
using BeatData = TOnlineQRSDetector::BeatData;

TEST(Marker, WindowOfTenSecondsEachSideOfItsOffset) {
  TMarker markers(10);  // samples -10 .. 9 around offset 0
  markers.set(-10, 1);
  markers.set(9, -1);
  markers.set(10, 1);  // outside: ignored
  EXPECT_EQ(markers.get(-10), 1);
  EXPECT_EQ(markers.get(9), -1);
  EXPECT_EQ(markers.get(10), 0);
  EXPECT_EQ(markers.get(-11), 0);
  EXPECT_EQ(markers.next(-20, 20), -10);
  EXPECT_EQ(markers.next(-10, 20), 9);
  EXPECT_EQ(markers.next(-10, 9), 9);  // none before 9: the limit itself
  markers.shift(5);                    // now samples -5 .. 14
  EXPECT_EQ(markers.getOffset(), 5);
  EXPECT_EQ(markers.get(-10), 0);
  EXPECT_EQ(markers.get(9), -1);
  markers.set(14, 1);
  EXPECT_EQ(markers.get(14), 1);
  markers.shift(40);
  EXPECT_EQ(markers.next(-100, 100), 100);
}

// The lead core on its own: one lead of counts, its four scale rings, its state, run
// in steps of 0.2 s up to one second before the newest sample, as the detector runs it.
class LeadCore {
 public:
  explicit LeadCore(const SyntheticEcg& ecg) : ecg(ecg), source(1024, 20480, 1, 250), lead(2500) {
    source.setResolution(10);
    source.setRange(-2.0, 2.0);
    for (int k = 0; k < 4; ++k) {
      const auto& taps = TWaveletTransform::scaleFilter(k);
      rings[k] = std::make_unique<TBufferedSignal<double>>(1024, 10240, 1, 250);
      filters[k] = std::make_unique<TConvolutionStreamFilter<short, double>>(taps.data(),
                                                                             static_cast<int>(taps.size()));
      filters[k]->setInput(&source);
      filters[k]->setOutput(rings[k].get());
      scales[k] = rings[k].get();
    }
    lead.resolution = 10;
  }

  // Hand-overs of 10 frames; after each, detection up to one second before the newest
  // sample once 0.2 s more than that has arrived.
  void runUntil(double seconds) {
    std::vector<BeatData> out(1024);
    while (source.getDuration() < seconds) {
      for (int n = 0; n < 10; ++n) {
        const short x = WfdbCountSource::toCounts(ecg.millivolts(0, source.getSampleCount() / 250.0));
        source.appendData(&x, sizeof x);
      }
      if (source.getDuration() < processed / 250.0 + 1.0 + 0.2) continue;
      for (auto& filter : filters) filter->process();
      const int to = source.getSampleCount() - 250;
      const int count = Detector::detectLead(lead, processed, to, Detector::TScales(scales, 0), out.data());
      records.insert(records.end(), out.begin(), out.begin() + count);
      processed = to;
    }
  }

  std::vector<double> fiducials() const {
    std::vector<double> times;
    for (const auto& r : records) times.push_back(r.fiducial / 250.0);
    return times;
  }

  const SyntheticEcg& ecg;
  TBufferedSignal<short> source;
  std::array<std::unique_ptr<TBufferedSignal<double>>, 4> rings;
  std::array<std::unique_ptr<TConvolutionStreamFilter<short, double>>, 4> filters;
  Detector::Rings scales;
  Detector::TLeadState lead;
  int processed = 0;
  std::vector<BeatData> records;
};

std::vector<SyntheticEcg::Beat> regularBeats(double from, double to, double rr = 0.8) {
  std::vector<SyntheticEcg::Beat> beats;
  for (double t = from; t < to; t += rr) beats.push_back({t, 1.0});
  return beats;
}

// The fiducials found lie within the QRS complexes of the expected beats.
void expectBeats(const std::vector<double>& found, const std::vector<double>& expected) {
  ASSERT_EQ(found.size(), expected.size());
  for (std::size_t k = 0; k < found.size(); ++k) EXPECT_NEAR(found[k], expected[k], 0.04) << k;
}

std::vector<double> times(const std::vector<SyntheticEcg::Beat>& beats, double before) {
  std::vector<double> result;
  for (const auto& b : beats)
    if (b.time < before) result.push_back(b.time);
  return result;
}

TEST(LeadCore, DelineatesEachBeatOnceItsSuccessorIsFound) {
  const auto beats = regularBeats(1.0, 12.0);
  const SyntheticEcg ecg(1, beats);
  LeadCore core(ecg);
  core.runUntil(12.0);
  // Analysed up to 11 s: the beat at 10.6 s is accepted and gives its predecessor's record.
  expectBeats(core.fiducials(), times(beats, 10.0));
  for (const BeatData& r : core.records) {
    SCOPED_TRACE(r.fiducial);
    const int peak = static_cast<int>(std::lround((r.fiducial / 250.0 - 1.0) / 0.8)) * 200 + 250;
    EXPECT_EQ(r.qrsPolarity, 1);
    EXPECT_NEAR(r.r, peak, 2);
    EXPECT_LT(r.qrsOnset, r.r);
    EXPECT_LT(r.r, r.s);
    EXPECT_LT(r.s, r.qrsEnd);
    EXPECT_EQ(r.pPolarity, 1);
    EXPECT_NEAR(r.pPeak, peak - 0.18 * 250, 4);
    EXPECT_LT(r.pEnd, r.qrsOnset);
    EXPECT_EQ(r.tPolarity, 1);
    EXPECT_NEAR(r.tPeak, peak + 0.28 * 250, 5);
    EXPECT_LT(r.qrsEnd, r.tOnset);
    EXPECT_LT(r.tPeak, r.tEnd);
  }
  EXPECT_NEAR(core.lead.meanRR, 0.8, 0.01);
}

// Detection runs in blocks: wherever a block ends in a QRS, between its markers or just
// after them, every beat is found.
TEST(LeadCore, EveryBeatIsFoundWhereverABlockEnds) {
  for (int phase = 0; phase < 50; phase += 2) {
    SCOPED_TRACE(phase);
    const auto beats = regularBeats(1.0 + phase / 250.0, 12.0);
    const SyntheticEcg ecg(1, beats);
    LeadCore core(ecg);
    core.runUntil(12.0);
    expectBeats(core.fiducials(), times(beats, 10.0 + phase / 250.0));
  }
}

TEST(LeadCore, FlatLeadYieldsNothingAndDetectionResumes) {
  const SyntheticEcg ecg(1, regularBeats(31.0, 40.0));
  LeadCore core(ecg);
  core.runUntil(31.0);
  EXPECT_TRUE(core.records.empty());
  core.runUntil(40.0);
  ASSERT_FALSE(core.records.empty());
  EXPECT_LT(core.fiducials().front(), 34.0);
}

TEST(LeadCore, SecondComplexWithinTheRefractoryPeriodIsDiscarded) {
  auto beats = regularBeats(1.0, 10.0);
  const auto expected = times(beats, 8.0);
  beats.insert(beats.begin() + 5, {beats[4].time + 0.12, 0.9});
  const SyntheticEcg ecg(1, beats);
  LeadCore core(ecg);
  core.runUntil(10.0);
  expectBeats(core.fiducials(), expected);
}

TEST(LeadCore, SearchBackFindsASmallBeatOnlyInALongInterval) {
  // Between two beats 0.8 s apart a small complex stays under the thresholds...
  auto between = regularBeats(1.0, 12.0);
  const auto expected = times(between, 10.0);
  between.insert(between.begin() + 5, {4.6, 0.3});
  const SyntheticEcg ecg1(1, between);
  LeadCore core1(ecg1);
  core1.runUntil(12.0);
  expectBeats(core1.fiducials(), expected);

  // ...but alone in an interval of 1.6 s the search at 70% thresholds finds it.
  auto alone = regularBeats(1.0, 12.0);
  alone[8].scale = 0.3;
  const SyntheticEcg ecg2(1, alone);
  LeadCore core2(ecg2);
  core2.runUntil(12.0);
  expectBeats(core2.fiducials(), expected);
}

TEST(LeadCore, SearchBackFollowsASuddenTachycardia) {
  // RR 0.8 s, then at once 0.4 s; the run's third beat is small. The mean RR still lies near
  // 0.66 s, but the interval of 0.8 s around the small beat is two of the last RRs.
  auto beats = regularBeats(1.0, 6.0);
  for (double t = 6.2; t < 12.0; t += 0.4) beats.push_back({t, 1.0});
  const auto expected = times(beats, 10.5);
  beats[9].scale = 0.3;
  const SyntheticEcg ecg(1, beats);
  LeadCore core(ecg);
  core.runUntil(12.0);
  expectBeats(core.fiducials(), expected);
}

TEST(LeadCore, LongIntervalsLeaveTheMeanRRAlone) {
  std::vector<SyntheticEcg::Beat> beats = regularBeats(1.0, 6.0);  // last at 5.8 s
  for (double t : {8.3, 9.1, 9.9, 10.7, 11.5}) beats.push_back({t, 1.0});
  const SyntheticEcg ecg(1, beats);
  LeadCore core(ecg);
  core.runUntil(8.5);
  const double before = core.lead.meanRR;
  core.runUntil(9.6);  // 8.3 s accepted 2.5 s after its predecessor
  EXPECT_EQ(core.lead.meanRR, before);
  EXPECT_NEAR(core.fiducials().back(), 5.8, 0.04);
  core.runUntil(12.5);
  EXPECT_NE(core.lead.meanRR, before);
}

TEST(LeadCore, ThresholdsOfLargeScalesDoNotOverflow) {
  // 1000 squares of 60000 sum to 3.6e12, far beyond 32 bits.
  std::array<std::unique_ptr<TBufferedSignal<double>>, 4> rings;
  Detector::Rings scales;
  for (int k = 0; k < 4; ++k) {
    rings[k] = std::make_unique<TBufferedSignal<double>>(1024, 2048, 1, 250);
    std::vector<double> values(1500, k % 2 ? -60000.0 : 60000.0);
    const double* perChannel[] = {values.data()};
    rings[k]->appendChannelValues(perChannel, 1500);
    scales[k] = rings[k].get();
  }
  Detector::TLeadState lead(2500);
  double thr[4];
  const double factors[] = {1.0, 1.25, 1.25, 0.5};
  for (int to : {1400, 1500}) {  // the second call carries the first one's sums on
    ASSERT_TRUE(Detector::thresholds(lead, to, Detector::TScales(scales, 0), thr));
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(thr[k], 60000.0 * factors[k]) << to;
  }
}

// The detector reports every lead's records to the fusion; counting them per call.
class RecordingDetector : public Detector {
 public:
  int processChannel(int channel, int from, int to, BeatData* out) override {
    const int n = Detector::processChannel(channel, from, to, out);
    records.insert(records.end(), out, out + n);
    return n;
  }
  std::vector<BeatData> records;
};

TEST(WaveletQRSDetector, LooksOneSecondAheadInEveryLead) {
  const SyntheticEcg ecg(2, regularBeats(0.5, 8.0));
  TBufferedSignal<short> signal(1024, 20480, 2, 250);
  signal.setResolution(10);
  RecordingDetector detector;
  detector.setSignal(&signal, 0.0, 0.0);
  EXPECT_DOUBLE_EQ(detector.getDelay(), 1.0);
  for (int i = 0; i < 8 * 250; ++i) {
    short frame[2] = {WfdbCountSource::toCounts(ecg.millivolts(0, i / 250.0)),
                      WfdbCountSource::toCounts(ecg.millivolts(1, i / 250.0))};
    signal.appendData(frame, sizeof frame);
    if (i % 10 == 9 && signal.getDuration() >= detector.getProcessedTime() + detector.getDelay() + 0.2)
      detector.process();
  }
  EXPECT_LE(detector.getProcessedTime(), 7.0);
  EXPECT_GT(detector.getProcessedTime(), 6.8);
  // Beats 0.5 .. 6.9 s accepted in both leads; the newest waits for its successor.
  EXPECT_EQ(detector.records.size(), 2u * 8u);
  detector.reset();
}

}  // namespace
