#include "TBeatAverager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "AveragedBeatST.h"
#include "SyntheticEcg.h"
#include "TBufferedSignal.h"
#include "WfdbCountSource.h"

namespace {

// Two leads of a regular synthetic ECG (R every 0.8 s from 0.5 s) in counts; lead 1 inverted.
class Averaging : public ::testing::Test {
 protected:
  Averaging() : signal(1024, 20480, 2, 250) {
    const SyntheticEcg ecg(1, {.rr = 0.8, .firstBeat = 0.5});
    for (int i = 0; i < 60 * 250; ++i) {
      const short x = WfdbCountSource::toCounts(ecg.millivolts(0, i / 250.0));
      const short frame[2] = {x, static_cast<short>(-x)};
      signal.appendData(frame, sizeof frame);
    }
  }

  // A detected beat with its R time in both leads, upright in `upright` leads.
  TBeat beat(double r, double rr, double meanRR, std::vector<int> upright = {0}) {
    TBeat b(0, &signal);
    b.time = r - 0.2;
    b.setGlobalValue(TBeat::rrInterval, rr);
    b.setGlobalValue(TBeat::meanRR, meanRR);
    for (int c = 0; c < 2; ++c) {
      b.setMeasure(c, TBeat::rWaveTime, r);
      b.setMeasure(c, TBeat::qrsPolarity, std::count(upright.begin(), upright.end(), c) ? 1.0 : -1.0);
    }
    return b;
  }

  TBufferedSignal<short> signal;
};

TEST_F(Averaging, AlignsTheReferenceRPeakAtTheFiducialOffset) {
  TBeatAverager averager(&signal, nullptr, 20.0);
  EXPECT_EQ(averager.getLength(), 200);
  EXPECT_EQ(averager.getFiducialOffset(), 75);
  for (int k = 1; k < 40; ++k) averager.addBeat(beat(0.5 + 0.8 * k, 0.8, 0.8));
  EXPECT_EQ(averager.getAveragedCount(), 25);  // the beats of the last 20 s
  const Vector lead0 = averager.getAverage(0), lead1 = averager.getAverage(1);
  ASSERT_EQ(lead0.getSize(), 200);
  EXPECT_EQ(std::max_element(lead0.getData(), lead0.getData() + 200) - lead0.getData(), 75);
  EXPECT_EQ(std::min_element(lead1.getData(), lead1.getData() + 200) - lead1.getData(), 75);
  double mean = 0.0;
  for (int i = 0; i < 200; ++i) mean += lead0[i] / 200;
  EXPECT_NEAR(mean, 0.0, 1e-9);

  // One PQ junction and one J for both leads, around the QRS at the fiducial.
  const auto points = AveragedBeatST::find({std::vector<double>(lead0.getData(), lead0.getData() + 200),
                                            std::vector<double>(lead1.getData(), lead1.getData() + 200)},
                                           250, 75, 200, 0.08);
  ASSERT_TRUE(points);
  EXPECT_LT(points->pq, 75);
  EXPECT_GT(points->j, 75);
  EXPECT_EQ(points->st, points->j + 20);
}

TEST_F(Averaging, TakesOnlyBeatsWithPlausibleIntervals) {
  struct Case {
    double rr, meanRR;
    bool takesPart;
  };
  const Case cases[] = {
      {0.8, 0.8, true},   {0.2, 0.2, false},  {0.21, 0.21, true}, {2.0, 2.0, false},
      {1.99, 1.99, true}, {0.85, 1.0, false}, {0.86, 1.0, true},  {1.2, 1.0, false},
      {1.19, 1.0, true},  {0.0, 0.0, false},  {0.8, 0.0, false},  {0.8, -1.0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rr);
    SCOPED_TRACE(c.meanRR);
    TBeatAverager averager(&signal, nullptr, 20.0);
    EXPECT_EQ(averager.addBeat(beat(10.5, c.rr, c.meanRR)), c.takesPart);
    EXPECT_EQ(averager.getAveragedCount(), c.takesPart ? 1 : 0);
  }
}

TEST_F(Averaging, KeepsTwentySecondsOfBeats) {
  TBeatAverager averager(&signal, nullptr, 20.0);
  averager.addBeat(beat(10.5, 0.8, 0.8));
  averager.addBeat(beat(30.49, 0.8, 0.8));
  EXPECT_EQ(averager.getAveragedCount(), 2);
  averager.addBeat(beat(30.5, 0.8, 0.8));  // exactly 20 s after the first
  EXPECT_EQ(averager.getAveragedCount(), 2);
}

TEST_F(Averaging, ReferenceLeadIsTheOneMostOftenUpright) {
  TBeatAverager averager(&signal, nullptr, 20.0);
  averager.addBeat(beat(10.5, 0.8, 0.8, {1}));
  averager.addBeat(beat(11.3, 0.8, 0.8, {0, 1}));
  EXPECT_EQ(averager.getReferenceLead(), 1);
  EXPECT_EQ(averager.getAveragedCount(), 2);

  TBeatAverager none(&signal, nullptr, 20.0);
  EXPECT_FALSE(none.addBeat(beat(10.5, 0.8, 0.8, {})));
  EXPECT_EQ(none.getReferenceLead(), 0);
  for (int c = 0; c < 2; ++c) EXPECT_EQ(none.getAverage(c)[75], 0.0);

  averager.reset();
  EXPECT_EQ(averager.getAveragedCount(), 0);
  const Vector cleared = averager.getAverage(0);
  EXPECT_EQ(cleared.getSize(), 200);
  EXPECT_TRUE(std::all_of(cleared.getData(), cleared.getData() + 200, [](double v) { return v == 0.0; }));
}

TEST_F(Averaging, AveragesAreTheMeanOfTheSelectedSegments) {
  // The straightforward mean of the segments of the beats that take part.
  auto expectAverages = [&](const TBeatAverager& averager, const std::vector<TBeat>& added, double window) {
    const int reference = averager.getReferenceLead();
    std::vector<const TBeat*> taking;
    for (const TBeat& b : added)
      if (added.back().time - b.time < window && b.getMeasure(reference, TBeat::qrsPolarity) == 1.0)
        taking.push_back(&b);
    ASSERT_EQ(averager.getAveragedCount(), static_cast<int>(taking.size()));
    for (int c = 0; c < 2; ++c) {
      Vector expected(200);
      for (const TBeat* b : taking) {
        Vector segment(200);
        signal.getSamples(c, static_cast<int>((b->getMeasure(reference, TBeat::rWaveTime) - 0.3) * 250), 200,
                          segment.getData());
        double sum = 0.0;
        for (int i = 0; i < 200; ++i) sum += segment[i];
        for (int i = 0; i < 200; ++i) segment[i] -= sum / 200;
        expected = vectorAdd(expected, vectorScale(1.0 / static_cast<double>(taking.size()), segment));
      }
      const Vector average = averager.getAverage(c);
      for (int i = 0; i < 200; ++i) ASSERT_EQ(average[i], expected[i]) << c << " " << i;
    }
  };

  // The upright lead changes, so the reference lead moves.
  std::vector<TBeat> added;
  TBeatAverager averager(&signal, nullptr, 5.0);
  for (int k = 1; k < 20; ++k) {
    SCOPED_TRACE(k);
    added.push_back(beat(0.5 + 0.8 * k, 0.8, 0.8, k % 7 < 4 ? std::vector<int>{0} : std::vector<int>{1}));
    averager.addBeat(added.back());
    expectAverages(averager, added, 5.0);
  }

  // A segment that reaches past the samples held is read again once they arrive.
  added.push_back(beat(59.9, 0.8, 0.8));
  averager.addBeat(added.back());
  expectAverages(averager, added, 5.0);
  const short frame[2] = {40, -40};
  for (int i = 0; i < 250; ++i) signal.appendData(frame, sizeof frame);
  added.push_back(beat(60.7, 0.8, 0.8));
  averager.addBeat(added.back());
  expectAverages(averager, added, 5.0);
}

}  // namespace
