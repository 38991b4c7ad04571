// The on-line detector on a real recording, fed as the live test feeds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "BeatScore.h"
#include "Median.h"
#include "TBufferedBeatList.h"
#include "TBufferedSignal.h"
#include "TOnlineWaveletQRSDetector.h"
#include "WfdbAnnotation.h"
#include "WfdbCountSource.h"
#include "WfdbRecord.h"

namespace {

const std::filesystem::path mitdb = std::filesystem::path(ONDRELIX_ECG_DATA_DIR) / "mitdb";
const std::filesystem::path ludb = std::filesystem::path(ONDRELIX_ECG_DATA_DIR) / "ludb";

class BeatTimes : public IOnlineQRSDetectorObserver {
 public:
  void beatDetected(TOnlineQRSDetector*, TBeat* beat) override {
    if (!beat->valid) return;
    times.push_back(beat->getMeasure(0, TBeat::fiducialTime));
    if (beat->getGlobalValue(TBeat::heartRate) > 0) rated.push_back(times.back());
  }
  std::vector<double> times;
  std::vector<double> rated;  // the beats that carry a heart rate
  int listed = 0;             // in the detector's ring beat list
};

// Interleaved frames of counts held in memory, read as a WfdbCountSource is.
class CountsSource {
 public:
  CountsSource(const std::vector<short>& counts, int channels) : counts(counts), channels(channels) {}
  int channelCount() const { return channels; }
  int read(short* out, int frames) {
    const std::size_t n = std::min(static_cast<std::size_t>(frames) * channels, counts.size() - at);
    std::copy_n(counts.begin() + static_cast<std::ptrdiff_t>(at), n, out);
    at += n;
    return static_cast<int>(n / channels);
  }

 private:
  const std::vector<short>& counts;
  int channels;
  std::size_t at = 0;
};

// The valid beats of a source fed as the live test feeds it: hand-overs of 10 frames, the
// detector run once 0.2 s beyond its look-ahead arrived, and decided at the end.
template <typename Source>
BeatTimes detectBeats(Source& source) {
  TBufferedSignal<short> signal(1024, 20480, source.channelCount(), WfdbCountSource::Rate);
  signal.setResolution(10);
  signal.setRange(-2.0, 2.0);
  TBufferedBeatList beats(&signal, 200);
  TOnlineWaveletQRSDetector<short> detector;
  BeatTimes found;
  detector.addObserver(&found);
  detector.beatList = &beats;
  detector.setSignal(&signal, 0.0, 0.0);
  std::vector<short> counts(10 * source.channelCount());
  while (const int frames = source.read(counts.data(), 10)) {
    signal.appendData(counts.data(), static_cast<unsigned>(frames * source.channelCount() * sizeof(short)));
    if (signal.getDuration() >= detector.getProcessedTime() + detector.getDelay() + 0.2) detector.process();
  }
  detector.finish();
  found.listed = beats.getCount();
  return found;
}

// Broadband noise of 2-40 Hz, independent in each lead, at `snr` dB as noise stress tests
// define it: (S^2 / 8) / RMS^2, S the lead's QRS amplitude (the median peak-to-peak within
// 50 ms of the `beats`).
std::vector<short> withMuscleNoise(const std::vector<short>& counts, int channels,
                                   const std::vector<double>& beats, double snr) {
  std::vector<short> noisy(counts);
  std::minstd_rand generator(11);
  std::normal_distribution<double> gaussian;
  const int rate = WfdbCountSource::Rate;
  const double high = std::exp(-2 * M_PI * 2 / rate), low = std::exp(-2 * M_PI * 40 / rate);
  const long frames = static_cast<long>(counts.size()) / channels;
  for (int c = 0; c < channels; ++c) {
    std::vector<double> noise(frames);
    double previous = 0, highPassed = 0, once = 0, twice = 0, power = 0;
    for (double& n : noise) {
      const double x = gaussian(generator);
      highPassed = high * (highPassed + x - previous);
      previous = x;
      once += (1 - low) * (highPassed - once);
      twice += (1 - low) * (once - twice);
      n = twice;
      power += n * n;
    }
    std::vector<double> amplitudes;
    for (double t : beats) {
      const long at = std::lround(t * rate), half = rate / 20;
      if (at - half < 0 || at + half >= frames) continue;
      short lo = counts[at * channels + c], hi = lo;
      for (long i = at - half; i <= at + half; ++i) {
        lo = std::min(lo, counts[i * channels + c]);
        hi = std::max(hi, counts[i * channels + c]);
      }
      amplitudes.push_back(hi - lo);
    }
    const double rms = upperMedian(amplitudes) / std::sqrt(8.0) / std::pow(10.0, snr / 20);
    const double gain = rms / std::sqrt(power / frames);
    for (long i = 0; i < frames; ++i)
      noisy[i * channels + c] =
          WfdbCountSource::toCounts((counts[i * channels + c] + gain * noise[i]) / 256.0);
  }
  return noisy;
}

// The beats of a 10-s LUDB record played four times, as a resting test records it for 40 s,
// without noise and with muscle-like noise at `snr` dB.
struct LoopedCopies {
  std::vector<double> clean;
  BeatTimes noisy;
};
LoopedCopies detectLooped(const char* record, double snr) {
  WfdbCountSource source(ludb / record, WfdbCountSource::Centring::none);
  const int channels = source.channelCount();
  std::vector<short> once, frame(channels);
  while (source.read(frame.data(), 1)) once.insert(once.end(), frame.begin(), frame.end());
  std::vector<short> counts;
  for (int loop = 0; loop < 4; ++loop) counts.insert(counts.end(), once.begin(), once.end());

  CountsSource cleanCopy(counts, channels);
  LoopedCopies copies{detectBeats(cleanCopy).times, {}};
  const std::vector<short> noisyCounts = withMuscleNoise(counts, channels, copies.clean, snr);
  CountsSource noisyCopy(noisyCounts, channels);
  copies.noisy = detectBeats(noisyCopy);
  return copies;
}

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
    WfdbCountSource source(mitdb / c.record, WfdbCountSource::Centring::none);
    const BeatTimes found = detectBeats(source);

    std::vector<double> reference;
    for (const auto& a : readWfdbAnnotations(mitdb / (std::string(c.record) + ".atr")))
      if (a.isBeat()) reference.push_back(a.sample / 360.0);
    const BeatScore score = scoreBeats(reference, found.times);
    EXPECT_GE(score.sensitivity(), c.least);
    EXPECT_GE(score.positivePredictivity(), c.least);
    EXPECT_EQ(found.listed, 200);
  }
}

// Muscle-like noise on every lead from the recording's first second (each QRS still plain to
// see): the rhythm is learnt from the QRS complexes, which stand steepest, and the leads'
// combined evidence holds it, noise spread over all leads notwithstanding. Held against the
// same recording without noise, looped to 40 s as a resting test records it.
TEST(QRSDetectorRecord, LearnsTheRhythmOfARecordingThatStartsInNoise) {
  for (const char* record : {"1", "24"}) {
    SCOPED_TRACE(record);
    const auto [clean, noisy] = detectLooped(record, 12.0);
    // Scored after 10 s: the first beats are learnt while the noise lasts.
    auto after = [](std::vector<double> times) {
      std::erase_if(times, [](double t) { return t < 10.0; });
      return times;
    };
    const BeatScore score = scoreBeats(after(clean), after(noisy.times));
    EXPECT_GE(score.sensitivity(), 95.0);
    EXPECT_GE(score.positivePredictivity(), 95.0);
    // The beats carry the rate that starts the test, those decided by the rhythm too.
    EXPECT_GE(after(noisy.rated).size(), after(noisy.times).size() * 9 / 10);
  }
}

// Where a looped record joins its own start the baseline steps: LUDB 59 then goes on in a T wave
// and LUDB 13 leaves a pause of 1.8 RRs, their own QRS complexes over 0.3 s away. Neither the step
// nor the T wave is a beat, with muscle-like noise either: the twelve leads show them far less
// steep than their QRS and unlike it.
TEST(QRSDetectorRecord, TakesNoStepOrTWaveForABeat) {
  for (const char* record : {"59", "13"}) {
    SCOPED_TRACE(record);
    const auto [clean, noisy] = detectLooped(record, 18.0);
    for (const auto* times : {&clean, &noisy.times})
      for (double join : {10.0, 20.0, 30.0}) {
        const auto nearJoin = [&](double t) { return std::abs(t - join) < 0.3; };
        EXPECT_EQ(std::count_if(times->begin(), times->end(), nearJoin), 0)
            << (times == &clean ? "clean, " : "noisy, ") << "join at " << join << " s";
      }
  }
}

// Muscle-like noise at 6 dB over both leads of a two-lead recording from its first sample: the R
// waves stand out of it, but neither lead alone shows its slopes clear of the noise's, nor do
// the two leads' slopes together. Their R waves together do, and most beats are found (before,
// Se 91 and +P 85 %). Scored after the first 10 s, where the rhythm is learnt.
TEST(QRSDetectorRecord, FindsTheBeatsOfTwoLeadsInMuscleNoise) {
  const std::string record = "119";
  WfdbCountSource source(mitdb / record, WfdbCountSource::Centring::none);
  const int channels = source.channelCount();
  const long frames = 180L * WfdbCountSource::Rate;
  std::vector<short> counts(frames * channels);
  counts.resize(static_cast<std::size_t>(source.read(counts.data(), static_cast<int>(frames))) * channels);
  std::vector<double> reference;
  for (const auto& a : readWfdbAnnotations(mitdb / (record + ".atr")))
    if (a.isBeat() && a.sample / 360.0 > 10.0 && a.sample / 360.0 < 179.0)
      reference.push_back(a.sample / 360.0);

  const std::vector<short> noisy = withMuscleNoise(counts, channels, reference, 6.0);
  CountsSource noisySource(noisy, channels);
  std::vector<double> found = detectBeats(noisySource).times;
  std::erase_if(found, [](double t) { return t <= 10.0 || t >= 179.0; });
  const BeatScore score = scoreBeats(reference, found);
  EXPECT_GE(score.sensitivity(), 95.0);
  EXPECT_GE(score.positivePredictivity(), 88.0);
}

// Muscle-like noise from the first sample: what the settling filters and the noise show in the
// first tenth of a second is less than half as steep as the QRS that follows and is no first
// beat, from which the rhythm and the QRS shape would be learnt.
TEST(QRSDetectorRecord, TheFirstBeatIsAQrs) {
  const auto [clean, noisy] = detectLooped("12", 12.0);
  ASSERT_FALSE(clean.empty());
  ASSERT_FALSE(noisy.times.empty());
  EXPECT_NEAR(noisy.times.front(), clean.front(), 0.05);
}

struct Wave {
  double at, width, millivolts;  // s from the beat, s, mV
};
using Complex = std::vector<Wave>;
const Complex sinusBeat = {
    {-0.18, 0.025, 0.12}, {-0.03, 0.008, -0.1}, {0.0, 0.01, 1.2}, {0.03, 0.008, -0.25}, {0.25, 0.05, 0.3}};

// `seconds` of two leads, the second at 0.7 of the first, drawing each complex at its time.
std::vector<short> drawLeads(const std::vector<std::pair<double, const Complex*>>& beats, int seconds) {
  const int rate = WfdbCountSource::Rate, channels = 2;
  std::vector<short> counts(seconds * rate * channels);
  for (int i = 0; i < seconds * rate; ++i) {
    double mv = 0.0;
    for (const auto& [t, waves] : beats)
      for (const Wave& w : *waves) {
        const double z = (static_cast<double>(i) / rate - t - w.at) / w.width;
        if (std::abs(z) < 6) mv += w.millivolts * std::exp(-0.5 * z * z);
      }
    counts[i * channels] = WfdbCountSource::toCounts(mv);
    counts[i * channels + 1] = WfdbCountSource::toCounts(0.7 * mv);
  }
  return counts;
}

// A ventricular tachycardia that starts at once after a sinus rhythm of 75/min: 10 s of wide
// complexes (a QRS of about 150 ms, its T wave opposite) at 200 and at 150 a minute, then the
// sinus rhythm again. From its first second on every complex is a beat, and nothing else is
// (the leads' detectors may miss one or two of its first complexes, after the sinus T wave).
TEST(QRSDetectorRecord, FindsEveryBeatOfASuddenVentricularTachycardia) {
  const Complex ventricular = {{0.0, 0.03, 1.4}, {0.06, 0.03, -0.6}, {0.2, 0.04, -0.3}};
  for (double rr : {0.3, 0.4}) {
    SCOPED_TRACE(rr);
    std::vector<std::pair<double, const Complex*>> beats;
    std::vector<double> run;
    for (double t = 1.0; t < 30.0; t += 0.8) beats.emplace_back(t, &sinusBeat);
    for (double t = 30.0 + rr; t < 40.0; t += rr) {
      beats.emplace_back(t, &ventricular);
      if (t > 30.95) run.push_back(t);
    }
    for (double t = 40.8; t < 60.0; t += 0.8) beats.emplace_back(t, &sinusBeat);

    const std::vector<short> counts = drawLeads(beats, 60);
    CountsSource source(counts, 2);
    std::vector<double> found = detectBeats(source).times;
    std::erase_if(found, [](double t) { return t < 30.95 || t > 40.1; });
    const BeatScore score = scoreBeats(run, found);
    EXPECT_EQ(score.falseNegatives, 0);
    EXPECT_EQ(score.falsePositives, 0);
  }
}

// Rhythms that hold from the recording's first beat, at a sinus RR of 0.8 s: ventricular beats
// taller than the sinus QRS but four times as wide (under half as steep) in bigeminy and in
// trigeminy, coupled at 0.58 s, and a 2:1 AV block whose P waves are 0.8 as tall as the R wave,
// as steep as the ventricular beats, the blocked ones halfway between the QRS complexes.
// Every complex from the third second on is a beat (the last ones wait for their successors), and
// no P wave is. Before, the rhythm was learnt without the first ventricular beats, and every one
// after was left out.
TEST(QRSDetectorRecord, LearnsARhythmOfEctopicOrBlockedBeatsFromTheFirstBeat) {
  const Complex ventricular = {{0.0, 0.04, -2.0}, {0.3, 0.06, 0.45}};
  const Complex conducted = {
      {-0.16, 0.02, 0.96}, {-0.03, 0.008, -0.1}, {0.0, 0.01, 1.2}, {0.03, 0.008, -0.25}, {0.25, 0.05, 0.3}};
  const Complex blockedP = {{0.0, 0.02, 0.96}};
  struct Rhythm {
    const char* name;
    std::vector<std::pair<double, const Complex*>> cycle;  // repeated every `length` s
    double length;
  };
  const std::vector<Rhythm> rhythms = {
      {"bigeminy", {{0.0, &sinusBeat}, {0.58, &ventricular}}, 1.6},
      {"trigeminy", {{0.0, &sinusBeat}, {0.8, &sinusBeat}, {1.38, &ventricular}}, 2.4},
      {"2:1 AV block", {{0.0, &conducted}, {0.59, &blockedP}}, 1.5},
  };
  for (const Rhythm& rhythm : rhythms) {
    SCOPED_TRACE(rhythm.name);
    std::vector<std::pair<double, const Complex*>> beats;
    std::vector<double> expected;
    for (double start = 1.0; start < 58.0; start += rhythm.length)
      for (const auto& [at, complex] : rhythm.cycle) {
        beats.emplace_back(start + at, complex);
        if (complex != &blockedP && start + at > 3.0 && start + at < 55.0) expected.push_back(start + at);
      }
    const std::vector<short> counts = drawLeads(beats, 60);
    CountsSource source(counts, 2);
    std::vector<double> found = detectBeats(source).times;
    std::erase_if(found, [&](double t) { return t < expected.front() - 0.2 || t > expected.back() + 0.2; });
    const BeatScore score = scoreBeats(expected, found);
    EXPECT_EQ(score.falseNegatives, 0);
    EXPECT_EQ(score.falsePositives, 0);
  }
}

}  // namespace
