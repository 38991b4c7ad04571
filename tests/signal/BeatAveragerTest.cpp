#include "TBeatAverager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "AveragedBeatST.h"
#include "TBufferedSignal.h"
#include "WfdbCountSource.h"

namespace {

constexpr int rate = 250;
constexpr int fiducial = 75;  // 0.3 s into an averaged beat
constexpr int pq = fiducial - 15;
constexpr int st = fiducial + 30;

double wave(double t, double at, double width, double size) {
  const double x = (t - at) / width;
  return size * std::exp(-0.5 * x * x);
}

// A conducted beat with R at `r`: P, QRS, an ST depression of 0.1 mV and T; lead 1 is lead 0
// at 0.6 times its size.
double sinus(int lead, double t, double r) {
  const double ramp = std::clamp(std::min(t - r - 0.04, r + 0.2 - t) / 0.02, 0.0, 1.0);
  const double mv = wave(t, r - 0.16, 0.025, 0.15) + wave(t, r - 0.02, 0.008, -0.1) + wave(t, r, 0.012, 1.0) +
                    wave(t, r + 0.025, 0.01, -0.25) - 0.1 * ramp + wave(t, r + 0.3, 0.05, 0.3);
  return lead == 0 ? mv : 0.6 * mv;
}

// A ventricular beat with its largest deflection at `r`: wide, negative in lead 0 and positive
// in lead 1, its ST raised by 0.3 mV.
double ventricular(int lead, double t, double r) {
  const double ramp = std::clamp(std::min(t - r - 0.06, r + 0.25 - t) / 0.03, 0.0, 1.0);
  const double mv =
      wave(t, r, 0.035, -1.4) + wave(t, r + 0.07, 0.03, 0.5) + 0.3 * ramp + wave(t, r + 0.32, 0.06, 0.4);
  return lead == 0 ? mv : -0.8 * mv;
}

// A two-lead recording in counts and detected beats to hand to the averager.
class Averaging : public ::testing::Test {
 protected:
  Averaging() : signal(1024, 20480, 2, rate) {}

  // Records up to `seconds` from the start; the signal holds its last 80 s.
  void record(double seconds, const std::function<double(int, double)>& millivolts) {
    for (int i = signal.getSampleCount(); i < static_cast<int>(seconds * rate); ++i) {
      const double t = static_cast<double>(i) / rate;
      const short frame[2] = {WfdbCountSource::toCounts(millivolts(0, t)),
                              WfdbCountSource::toCounts(millivolts(1, t))};
      signal.appendData(frame, sizeof frame);
    }
  }

  // A valid beat whose fused fiducial point is `at`, R times `r0` and `r1` (none where empty)
  // with an upright QRS, and the detector's RR and mean RR.
  TBeat beat(double at, std::optional<double> r0, std::optional<double> r1, double rr, double meanRR) {
    TBeat b(0, &signal);
    b.time = at - 0.2;
    b.setGlobalValue(TBeat::rrInterval, rr);
    b.setGlobalValue(TBeat::meanRR, meanRR);
    const std::optional<double> r[2] = {r0, r1};
    for (int c = 0; c < 2; ++c) {
      b.setMeasure(c, TBeat::fiducialTime, at);
      if (r[c]) b.setMeasure(c, TBeat::rWaveTime, *r[c]);
      b.setMeasure(c, TBeat::qrsPolarity, 1.0);
    }
    return b;
  }

  // The averaged beat's ST level (at R + 120 ms less R - 60 ms) in mV.
  static double stLevel(const TBeatAverager& averager, int lead) {
    const Vector a = averager.getAverage(lead);
    return (a[st] - a[pq]) / 256.0;
  }
  // The sample of the averaged beat's largest value.
  static long peakSample(const TBeatAverager& averager, int lead) {
    const Vector a = averager.getAverage(lead);
    return std::max_element(a.getData(), a.getData() + a.getSize()) - a.getData();
  }

  TBufferedSignal<short> signal;
};

// A regular sinus rhythm, R every 0.8 s from 0.5 s.
double sinusRhythm(int lead, double t) {
  const double r = 0.5 + 0.8 * std::round((t - 0.5) / 0.8);
  return sinus(lead, t, r);
}

TEST_F(Averaging, AlignsTheDominantRAtTheFiducialOffsetAndReadsFromEightBeats) {
  record(40, sinusRhythm);
  TBeatAverager averager(&signal, nullptr, 20.0);
  EXPECT_EQ(averager.getLength(), 200);
  EXPECT_EQ(averager.getFiducialOffset(), fiducial);
  for (int k = 1; k < 40; ++k) {
    const double r = 0.5 + 0.8 * k;
    // The detector's fiducial point wanders around R.
    averager.addBeat(beat(r + 0.02 * std::sin(k), r, r, 0.8, 0.8));
    EXPECT_EQ(averager.isReadable(), k >= TBeatAverager::minimumBeats) << k;
    if (!averager.isReadable()) {
      for (int c = 0; c < 2; ++c) EXPECT_EQ(averager.getAverage(c)[fiducial], 0.0);
    }
  }
  EXPECT_NEAR(averager.getDominantCount(), 25, 1);  // the beats of the last 20 s
  EXPECT_EQ(peakSample(averager, 0), fiducial);
  const Vector lead0 = averager.getAverage(0);
  // Aligned to the sample: R as tall as a single beat's.
  EXPECT_NEAR((lead0[fiducial] - lead0[pq]) / 256.0, sinus(0, 0.0, 0.0) - sinus(0, -0.06, 0.0), 0.02);
  EXPECT_NEAR(stLevel(averager, 0), -0.1, 0.01);
  double mean = 0.0;
  for (int i = 0; i < 200; ++i) mean += lead0[i] / 200;
  EXPECT_NEAR(mean, 0.0, 1e-9);

  averager.reset();
  EXPECT_FALSE(averager.isReadable());
  const Vector cleared = averager.getAverage(0);
  EXPECT_TRUE(std::all_of(cleared.getData(), cleared.getData() + 200, [](double v) { return v == 0.0; }));
}

TEST_F(Averaging, RejectedAndDeletedBeatsNeverTakePart) {
  record(30, sinusRhythm);
  struct Case {
    const char* name;
    std::function<void(TBeat&)> mark;
  };
  const Case cases[] = {
      {"rejected", [](TBeat& b) { b.valid = false; }},
      {"deleted", [](TBeat& b) { b.classId = -1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBeatAverager averager(&signal, nullptr, 20.0);
    for (int k = 1; k < 30; ++k) {
      const double r = 0.5 + 0.8 * k;
      TBeat b = beat(r, r, r, 0.8, 0.8);
      if (k % 3 == 0) c.mark(b);
      averager.addBeat(b);
    }
    EXPECT_EQ(averager.getDominantCount(), 17);  // 25 in the last 20 s, 8 of them marked
  }
}

// Bigeminy: a ventricular beat 0.45 s after each sinus beat, the sinus beat 1.05 s after it.
// The detector's mean RR locks onto the coupling interval.
TEST_F(Averaging, BigeminalAverageIsTheSinusBeats) {
  auto sinusAt = [](double t) { return 0.5 + 1.5 * std::round((t - 0.5) / 1.5); };
  record(45, [&](int lead, double t) {
    const double r = sinusAt(t), v = sinusAt(t - 0.45) + 0.45;
    return sinus(lead, t, r) + ventricular(lead, t, v);
  });
  TBeatAverager averager(&signal, nullptr, 20.0);
  for (int k = 1; k < 28; ++k) {
    const double r = 0.5 + 1.5 * k;
    averager.addBeat(beat(r, r, r, 1.05, 0.45));
    averager.addBeat(beat(r + 0.45, r + 0.47, r + 0.45, 0.45, 0.45));
  }
  EXPECT_NEAR(stLevel(averager, 0), -0.1, 0.02);
  EXPECT_NEAR(stLevel(averager, 1), -0.06, 0.02);
  EXPECT_EQ(peakSample(averager, 0), fiducial);
}

// A lead without R times in most beats, and R times of the other lead 120 ms late (a late
// wave taken for its R): the beats stay on their QRS.
TEST_F(Averaging, AReferenceLeadLosingItsRTimesDoesNotShiftBeats) {
  record(40, sinusRhythm);
  TBeatAverager averager(&signal, nullptr, 20.0);
  for (int k = 1; k < 40; ++k) {
    const double r = 0.5 + 0.8 * k;
    averager.addBeat(beat(r, k % 3 == 0 ? std::optional(r) : std::nullopt, r + 0.12, 0.8, 0.8));
  }
  for (int c = 0; c < 2; ++c) EXPECT_EQ(peakSample(averager, c), fiducial) << c;
  EXPECT_NEAR(stLevel(averager, 0), -0.1, 0.01);
}

// After 40 s of sinus rhythm the conducted QRS takes another shape for 3 min (lead 1 inverted,
// as where its electrode is put back elsewhere), then its own again: for a while the new shape is
// one of its own, not the dominant one; once the old one has lastingly stopped coming, it is; and
// the old one, the patient's before, is again as soon as it comes back.
TEST_F(Averaging, AConductedQrsThatLastinglyChangesShapeBecomesTheDominantOne) {
  constexpr double change = 40.0, back = change + 180;
  const auto changing = [](int lead, double t) {
    const double r = 0.5 + 0.8 * std::round((t - 0.5) / 0.8);
    return (r > change && r < back && lead == 1 ? -1.0 : 1.0) * sinus(lead, t, r);
  };
  TBeatAverager averager(&signal, nullptr, 20.0);
  for (int k = 1; k < 325; ++k) {
    const double r = 0.5 + 0.8 * k;
    record(r + 1.0, changing);
    averager.addBeat(beat(r, r, r, 0.8, 0.8));
    if (r < change) {
      EXPECT_EQ(averager.isReadable(), k >= TBeatAverager::minimumBeats) << r;
    }
    if (r > change + 20 && r < change + 30) {
      EXPECT_FALSE(averager.isReadable()) << r;
    }
    if (r > back - 0.8 && r < back) {
      ASSERT_TRUE(averager.isReadable());
      EXPECT_NEAR(stLevel(averager, 1), 0.06, 0.01);
    }
  }
  ASSERT_TRUE(averager.isReadable());
  EXPECT_NEAR(stLevel(averager, 0), -0.1, 0.01);
  EXPECT_NEAR(stLevel(averager, 1), -0.06, 0.01);
}

// Noise taken for a beat 0.26 s after every QRS, on the T wave's upslope: the detector's
// mean RR locks at 0.27 s.
TEST_F(Averaging, AFalseBeatAfterEveryQrsStaysOut) {
  record(40, sinusRhythm);
  TBeatAverager averager(&signal, nullptr, 20.0);
  for (int k = 1; k < 40; ++k) {
    const double r = 0.5 + 0.8 * k;
    averager.addBeat(beat(r, r, r, 0.54, 0.27));
    averager.addBeat(beat(r + 0.26, r + 0.26, r + 0.26, 0.26, 0.27));
  }
  EXPECT_NEAR(stLevel(averager, 0), -0.1, 0.01);
  EXPECT_NEAR(stLevel(averager, 1), -0.06, 0.01);
  EXPECT_EQ(peakSample(averager, 0), fiducial);
}

// Muscle-like noise as large as the QRS slopes (0.15 mV RMS, independent in each lead): the
// beats, each noisy, still make a dominant group and its average is read.
TEST_F(Averaging, ADominantBeatIsFoundInMuscleNoise) {
  std::mt19937 random(7);
  std::normal_distribution<double> gauss(0.0, 0.15);
  std::vector<double> noise(2 * 40 * rate);
  for (double& v : noise) v = gauss(random);
  record(40,
         [&](int lead, double t) { return sinusRhythm(lead, t) + noise[2 * std::lround(t * rate) + lead]; });
  TBeatAverager averager(&signal, nullptr, 20.0);
  for (int k = 1; k < 40; ++k) {
    const double r = 0.5 + 0.8 * k;
    averager.addBeat(beat(r, r, r, 0.8, 0.8));
  }
  EXPECT_GE(averager.getDominantCount(), 15);
  EXPECT_NEAR(stLevel(averager, 0), -0.1, 0.05);
}

}  // namespace
