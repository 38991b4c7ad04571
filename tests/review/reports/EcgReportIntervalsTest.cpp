// The resting report's PR and QRS on LUDB records against the cardiologists' annotations
// (for each beat the median over the leads of each lead's own interval) and on excerpts of the
// QT Database against its cardiologist's, its PR left out under atrial fibrillation, and its
// rhythm strip's heart rate clear of the trace.
// Before Qt's headers, whose emit macro its resampler's member would meet.
#include "WfdbCountSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <optional>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "IniSettings.h"
#include "ReportFixture.h"
#include "StressRun.h"
#include "TBeat.h"
#include "TBeatList.h"
#include "TFormEcgReport.h"
#include "TOnlineWaveletQRSDetector.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "TfrEcgView.h"
#include "WfdbAnnotation.h"
#include "WfdbRecord.h"
#include "views/ViewFixtures.h"

namespace {

const std::filesystem::path ludb = std::filesystem::path(ONDRELIX_ECG_DATA_DIR) / "ludb";
constexpr std::array<const char*, 12> leadFiles = {"i",  "ii", "iii", "avr", "avl", "avf",
                                                   "v1", "v2", "v3",  "v4",  "v5",  "v6"};
constexpr double annotationRate = 500.0;

constexpr int channels = 13;  // the twelve leads and CM5

// A LUDB record's frames in counts, CM5 at 0; its first `skip` samples at 500 Hz left out.
std::vector<std::array<short, channels>> ludbFrames(const std::string& number, int skip = 0) {
  WfdbCountSource source(ludb / number, WfdbCountSource::Centring::none, skip);
  std::vector<short> frame(source.channelCount());
  std::vector<std::array<short, channels>> frames;
  while (source.read(frame.data(), 1) == 1) {
    auto& padded = frames.emplace_back();
    for (int c = 0; c < channels; ++c) padded[c] = c < source.channelCount() ? frame[c] : 0;
  }
  return frames;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One lead's annotated waves: onset, peak and end in s (onset and end NaN when missing).
struct Wave {
  double onset, peak, end;
};

std::map<char, std::vector<Wave>> leadWaves(const std::string& record, const char* lead) {
  const auto marks = readWfdbAnnotations(ludb / (record + "." + lead));
  std::map<char, std::vector<Wave>> waves;
  for (size_t k = 0; k < marks.size(); ++k) {
    const char kind = marks[k].code == 1 ? 'N' : marks[k].code == 24 ? 'p' : marks[k].code == 27 ? 't' : 0;
    if (!kind) continue;
    const double nan = std::nan("");
    const double onset = k > 0 && marks[k - 1].code == 39 ? marks[k - 1].sample / annotationRate : nan;
    const double end =
        k + 1 < marks.size() && marks[k + 1].code == 40 ? marks[k + 1].sample / annotationRate : nan;
    waves[kind].push_back({onset, marks[k].sample / annotationRate, end});
  }
  return waves;
}

enum class Interval { pr, qrs, qt };

// An annotated interval in ms: the mean over the beats of lead II of the median over the
// leads of each lead's own interval, the lead's wave nearest to lead II's.
double annotated(const std::string& record, Interval interval) {
  std::vector<std::map<char, std::vector<Wave>>> leads;
  for (const char* lead : leadFiles) leads.push_back(leadWaves(record, lead));
  std::vector<double> beats;
  for (const Wave& reference : leads[1]['N']) {
    std::vector<double> values;
    for (auto& lead : leads) {
      const auto qrs =
          std::min_element(lead['N'].begin(), lead['N'].end(), [&](const Wave& a, const Wave& b) {
            return std::abs(a.peak - reference.peak) < std::abs(b.peak - reference.peak);
          });
      if (qrs == lead['N'].end() || std::abs(qrs->peak - reference.peak) > 0.1) continue;
      double value = qrs->end - qrs->onset;
      if (interval == Interval::pr) {
        value = std::nan("");
        for (const Wave& p : lead['p'])
          if (p.peak < qrs->onset && qrs->onset - p.peak < 0.5) value = qrs->onset - p.onset;
      } else if (interval == Interval::qt) {
        const auto t = std::find_if(lead['t'].begin(), lead['t'].end(),
                                    [&](const Wave& w) { return w.peak > qrs->peak; });
        value = t != lead['t'].end() && t->peak - qrs->peak < 0.6 ? t->end - qrs->onset : std::nan("");
      }
      if (!std::isnan(value)) values.push_back(value * 1000.0);
    }
    if (values.size() >= 6) beats.push_back(median(values));
  }
  double sum = 0.0;
  for (double v : beats) sum += v;
  return beats.empty() ? std::nan("") : sum / beats.size();
}

// A resting study of a 10-s LUDB record played three times as the demonstration source
// loops it: its twelve leads at 250 Hz in the live ring's counts, and the beats that the
// live test's QRS detector finds in it.
class EcgReportIntervalsTest : public ReportFixture {
 protected:
  void record(const std::string& number) {
    study = newStudy(*db, "Ana");
    study->protocol->setType(2);
    study->signal->setRange(-2.0, 2.0);
    std::vector<std::vector<short>> leads(channels);
    for (const auto& frame : ludbFrames(number))
      for (int c = 0; c < channels; ++c) leads[c].push_back(frame[c]);
    TOnlineWaveletQRSDetector<short> detector;
    detector.beatList = study->beatList;
    detector.setSignal(study->signal, 0.0, 0.0);
    // In the live hand-overs of 40 ms.
    constexpr int handOver = 10;
    const int frames = static_cast<int>(leads[0].size());
    for (int at = 0; at < 3 * frames; at += handOver) {
      std::vector<const short*> channels;
      for (const auto& lead : leads) channels.push_back(lead.data() + at % frames);
      study->signal->appendChannels(channels.data(), std::min(handOver, frames - at % frames));
      if (study->signal->getDuration() >= detector.getProcessedTime() + detector.getDelay() + 0.2)
        detector.process();
    }
    detector.reset();
    report.setStudy(study);
  }

  // The number a value prints, or nothing for "---".
  std::optional<double> printed(const std::string& name) {
    std::string text;
    report.reportGetValue(name, text);
    std::smatch number;
    if (!std::regex_search(text, number, std::regex(R"(\d+)"))) return std::nullopt;
    return std::stod(number.str());
  }

  TFormEcgReport report;
};

// First-degree AV blocks print their long PR; complete bundle-branch blocks their wide QRS.
TEST_F(EcgReportIntervalsTest, ConductionDelaysPrintAsAnnotated) {
  struct Case {
    const char* record;
    const char* name;
    Interval interval;
    double atLeast;
  };
  for (const Case& c :
       {Case{"13", "PR_INTERVAL", Interval::pr, 200}, Case{"107", "PR_INTERVAL", Interval::pr, 200},
        Case{"24", "QRS_INTERVAL", Interval::qrs, 120}}) {
    record(c.record);
    const double expected = annotated(c.record, c.interval);
    ASSERT_GE(expected, c.atLeast) << c.record;
    const auto got = printed(c.name);
    ASSERT_TRUE(got) << c.record << " " << c.name;
    EXPECT_NEAR(*got, expected, 20.0) << c.record << " " << c.name;
    EXPECT_GE(*got, c.atLeast) << c.record << " " << c.name;
  }
}

// The QRS ends where the cardiologists end it: narrow complexes whose last slope is a slurred
// downstroke or a small terminal S (LUDB 18 and 63 printed 12 and 16 ms short), bundle-branch
// blocks whose outer waves lie farther from the main one than a narrow complex's (13, an
// incomplete left block with a first-degree AV block, printed 14 ms short; 83, a complete
// left block under atrial fibrillation).
TEST_F(EcgReportIntervalsTest, QrsEndsAsAnnotated) {
  struct Case {
    const char* record;
    double within;
  };
  for (const Case& c : {Case{"18", 10}, Case{"63", 10}, Case{"13", 10}, Case{"83", 15}}) {
    record(c.record);
    const auto got = printed("QRS_INTERVAL");
    ASSERT_TRUE(got) << c.record;
    EXPECT_NEAR(*got, annotated(c.record, Interval::qrs), c.within) << c.record;
  }
}

// Atrial flutter has no P wave before each QRS either: LUDB 35 (typical flutter, mostly 2:1
// conduction) printed a PR of 104 ms from a piece of a flutter wave. P-synchronous ventricular
// pacing (72) keeps its PR, from the sensed P wave to the paced QRS.
TEST_F(EcgReportIntervalsTest, FlutterPrintsNoPRPSynchronousPacingKeepsIt) {
  record("35");
  std::string text;
  report.reportGetValue("PR_INTERVAL", text);
  EXPECT_EQ(text, "Int.PR: ---");
  record("72");
  const auto pr = printed("PR_INTERVAL");
  ASSERT_TRUE(pr);
  EXPECT_NEAR(*pr, annotated("72", Interval::pr), 20.0);
}

// Atrial fibrillation has no P wave before each QRS: no PR, while QRS and QT print. LUDB 8
// has fine fibrillation waves under ventricular pacing, its RR nearly regular; 38 and 83
// irregular RR and coarse waves, 83 with a bundle-branch block. Sinus rhythms keep their PR
// with atrial premature beats in quadrigeminy (108), sinus arrhythmia (22) or P waves that
// differ the most from beat to beat (146).
TEST_F(EcgReportIntervalsTest, AtrialFibrillationPrintsNoPR) {
  for (const char* number : {"8", "38", "83"}) {
    record(number);
    std::string text;
    report.reportGetValue("PR_INTERVAL", text);
    EXPECT_EQ(text, "Int.PR: ---") << number;
    EXPECT_TRUE(printed("QRS_INTERVAL")) << number;
    EXPECT_TRUE(printed("QT_INTERVAL")) << number;
  }
  for (const char* number : {"108", "22", "146"}) {
    record(number);
    EXPECT_TRUE(printed("PR_INTERVAL")) << number;
  }
}

// What is done to the twelve leads: scaled by `gain`, white noise of `noise` mV RMS added,
// a baseline that wanders `wander` mV at 0.3 Hz (breathing) and mains hum of `hum` mV RMS at
// `mains` Hz, in each lead at a phase of its own. The program is set for that grid.
struct Distortion {
  double gain = 1.0, noise = 0.0, wander = 0.0, hum = 0.0, mains = 50.0;
};

// A recording's frames in mV: the twelve leads and CM5.
using Millivolts = std::vector<std::array<double, channels>>;

Millivolts ludbMillivolts(const std::string& number, int skip = 0) {
  Millivolts frames;
  for (const auto& counts : ludbFrames(number, skip)) {
    auto& frame = frames.emplace_back();
    for (int c = 0; c < channels; ++c) frame[c] = counts[c] / 256.0;
  }
  return frames;
}

const std::filesystem::path qtdb = std::filesystem::path(ONDRELIX_ECG_DATA_DIR) / "qtdb";
constexpr long excerpt = 10 * WfdbCountSource::Rate;  // samples

// Ten seconds of a QT Database record (250 Hz) from sample `first`, its two leads each in six
// of the twelve (I to aVF, V1 to V6): an ECG whose leads all show what those two show.
Millivolts qtdbMillivolts(const std::string& name, long first) {
  WfdbRecord record(qtdb / name);
  std::vector<int> adc(record.signalCount());
  Millivolts frames;
  for (long at = 0; at < first + excerpt && record.readFrame(adc.data()); ++at) {
    if (at < first) continue;
    auto& frame = frames.emplace_back();
    for (int c = 0; c < 12; ++c) frame[c] = record.toPhysical(c / 6, adc[c / 6]);
    frame[12] = 0.0;
  }
  return frames;
}

// The QRS or QT (ms) of the QT Database's cardiologist, the mean over the beats that the
// record's ".q1c" delineates in the excerpt from sample `first`.
double qtdbAnnotated(const std::string& name, long first, Interval interval) {
  const auto marks = readWfdbAnnotations(qtdb / (name + ".q1c"));
  constexpr int beat = 1, onset = 39, end = 40, tPeak = 27;
  std::vector<double> values;
  for (size_t k = 1; k + 1 < marks.size(); ++k) {
    if (marks[k].code != beat || marks[k - 1].code != onset) continue;
    const long from = marks[k - 1].sample;
    if (from < first || from >= first + excerpt) continue;
    long to = -1;
    if (interval == Interval::qrs && marks[k + 1].code == end) to = marks[k + 1].sample;
    for (size_t j = k + 1; interval == Interval::qt && j + 1 < marks.size() && marks[j].code != beat; ++j)
      if (marks[j].code == tPeak && marks[j + 1].code == end) to = marks[j + 1].sample;
    if (to > from) values.push_back((to - from) * 1000.0 / WfdbCountSource::Rate);
  }
  double sum = 0.0;
  for (double v : values) sum += v;
  return values.empty() ? std::nan("") : sum / values.size();
}

// The same records recorded as the program records a resting ECG: 40 s of the record looped
// through the test engine on the "ECG" protocol, its last beats stored at Finalizar.
class RecordedIntervalsTest : public ::testing::Test {
 protected:
  RecordedIntervalsTest() {
    testApplication();
    IniSettings::setRoot(temp / "settings");
  }
  ~RecordedIntervalsTest() override {
    ergoDatabase = nullptr;
    IniSettings::setRoot({});
  }

  // The value `name` as the report of the LUDB record's resting ECG prints it.
  std::string printedText(const std::string& number, const std::string& name = "PR_INTERVAL",
                          Distortion distortion = {}) {
    return printedText(number, ludbMillivolts(number), name, distortion);
  }

  // The value `name` as the report of the resting ECG of `frames` prints it.
  std::string printedText(const std::string& label, const Millivolts& frames, const std::string& name,
                          Distortion distortion = {}) {
    const auto folder = temp / label;
    std::filesystem::create_directories(folder);
    // The demonstration layout: 13 doubles in mV a frame, the twelve leads and CM5 at 0.
    const auto recording = folder / "record.ecg";
    {
      std::ofstream out(recording, std::ios::binary);
      std::uint32_t state = 1;  // the noise repeats run to run
      int at = 0;
      for (const auto& frame : frames) {
        const double t = static_cast<double>(at++) / WfdbCountSource::Rate;
        for (int c = 0; c < channels; ++c) {
          state = state * 1664525u + 1013904223u;
          const double uniform = static_cast<double>(state >> 8) / 8388608.0 - 1.0;  // [-1, 1)
          const double millivolts =
              c < 12 ? distortion.gain * frame[c] + distortion.noise * std::sqrt(3.0) * uniform +
                           distortion.wander * std::sin(2.0 * std::numbers::pi * 0.3 * t + c) +
                           distortion.hum * std::sqrt(2.0) *
                               std::sin(2.0 * std::numbers::pi * distortion.mains * t + c)
                     : frame[c];
          out.write(reinterpret_cast<const char*>(&millivolts), sizeof millivolts);
        }
      }
    }
    StressRunOptions options;
    options.recording = recording;
    options.protocol = "ECG";
    options.data = folder / "data";
    options.finishAt = 40;
    const int id = runStressTest(options).studyId;
    TVclErgoDatabase db(options.data, options.data / "DB.ini");
    ergoDatabase = &db;
    db.setConfigString("filter/noise", distortion.mains > 55.0 ? "notch60hz" : "notch50hz");
    TErgoStudy* study = db.openStudy(id);
    EXPECT_TRUE(study);
    if (!study) return {};
    TFormEcgReport report;
    report.setStudy(study);
    std::string text;
    report.reportGetValue(name, text);
    db.closeStudy(study);
    ergoDatabase = nullptr;
    return text;
  }

  // Expects the value `name` of the record, so distorted, within `within` ms of the annotation.
  void expectAsAnnotated(const std::string& number, const std::string& name, Interval interval, double within,
                         Distortion distortion = {}) {
    expectNear(number, printedText(number, name, distortion), annotated(number, interval), within);
  }

  // The number `text` prints within `within` of `reference`.
  static void expectNear(const std::string& label, const std::string& text, double reference, double within) {
    std::smatch value;
    ASSERT_TRUE(std::regex_search(text, value, std::regex(R"(\d+)"))) << label << " " << text;
    EXPECT_NEAR(std::stod(value.str()), reference, within) << label;
  }

  TempDir temp;
};

// The records of AtrialFibrillationPrintsNoPR as recorded: LUDB 8 printed a PR of 300 ms
// from the T wave's tail before the last seconds' beats were stored.
TEST_F(RecordedIntervalsTest, AtrialFibrillationPrintsNoPR) {
  for (const char* number : {"8", "38", "83"}) EXPECT_EQ(printedText(number), "Int.PR: ---") << number;
  for (const char* number : {"108", "22", "146"})
    EXPECT_TRUE(std::regex_match(printedText(number), std::regex(R"(Int\.PR: \d+ mSeg)"))) << number;
}

// White noise of 20 µV RMS, which single beats carry and the median beat averages out,
// neither hides sinus P waves (LUDB 1, 13 and 146 printed no PR) nor makes one of atrial
// fibrillation (38, 83).
TEST_F(RecordedIntervalsTest, NoiseNeitherHidesNorMakesAPWave) {
  for (const char* number : {"1", "13", "146"})
    expectAsAnnotated(number, "PR_INTERVAL", Interval::pr, 20.0, {.noise = 0.02});
  for (const char* number : {"38", "83"})
    EXPECT_EQ(printedText(number, "PR_INTERVAL", {.noise = 0.02}), "Int.PR: ---") << number;
}

// A baseline that wanders with breathing (0.3 mV at 0.3 Hz) tilts each beat's P wave its own
// way: the P waves no longer matched from beat to beat and LUDB 22, 122 and 128 printed no PR;
// nor did 108, 135 and 146 while the median P they were matched with was taken from the
// samples as recorded, each of its samples from another beat. Atrial fibrillation (38, 83)
// still prints none.
TEST_F(RecordedIntervalsTest, WanderingBaselineKeepsThePR) {
  for (const char* number : {"22", "122", "128", "108", "135", "146"})
    expectAsAnnotated(number, "PR_INTERVAL", Interval::pr, 20.0, {.wander = 0.3});
  for (const char* number : {"38", "83"})
    EXPECT_EQ(printedText(number, "PR_INTERVAL", {.wander = 0.3}), "Int.PR: ---") << number;
}

// Bundle-branch blocks as recorded end where the cardiologists end them: their outer waves lie
// farther from the main one than a narrow complex's, and gaps fit for a narrow complex cut
// them off (LUDB 13, an incomplete left block, printed 146 against 160; 83, a complete left
// block under atrial fibrillation).
TEST_F(RecordedIntervalsTest, BundleBranchBlockQrsAsAnnotated) {
  for (const char* number : {"13", "83"}) expectAsAnnotated(number, "QRS_INTERVAL", Interval::qrs, 10.0);
}

// A low-voltage ECG: LUDB 34 (ventricular pacing) at half its amplitude, where its smallest
// leads' median beats move by single steps of the recording's resolution after the QRS. Such
// steps passed for waves and carried those leads' ends into the ST, and the others' after them
// (QRS 202 against 138).
TEST_F(RecordedIntervalsTest, LowVoltageQrsAsAnnotated) {
  expectAsAnnotated("34", "QRS_INTERVAL", Interval::qrs, 15.0, {.gain = 0.5});
}

// Atrial and ventricular pacing with extrasystoles (LUDB 45): no beat matched the median of
// all beats, which blended paced complexes and the detections of atrial spikes (QRS 186
// against 159, QT 374 against 441). Measured on the largest family of beats alike, the QRS
// starting after a ventricular spike whose filter ringing runs ahead of it, and QTc taking
// the RR from the QRS before (an atrial spike detected 0.19 s before a QRS is none: QTc
// printed 684 ms, while at the record's 60 beats a minute (annotated RRs of 0.97-1.01 s) it is
// the QT within 2 %).
TEST_F(RecordedIntervalsTest, PacedBeatsAmongOthersAsAnnotated) {
  expectAsAnnotated("45", "QRS_INTERVAL", Interval::qrs, 15.0);
  std::smatch value;
  const std::string qt = printedText("45", "QT_INTERVAL");
  ASSERT_TRUE(std::regex_search(qt, value, std::regex(R"((\d+) / (\d+))"))) << qt;
  EXPECT_NEAR(std::stod(value[1].str()), annotated("45", Interval::qt), 25.0);
  EXPECT_NEAR(std::stod(value[2].str()), std::stod(value[1].str()), 0.02 * std::stod(value[1].str()));
}

// A T wave whose return to the baseline after its steepest slope comes in two steps, the
// second as steep as the first (LUDB 126's V6, sampled 2 ms later at 0.8 of its amplitude):
// ended after the second, 150 ms late, it made a quarter of the leads' QTs lie far from the
// others' and no QT printed.
TEST_F(RecordedIntervalsTest, ATWaveEndsAfterItsOwnSlopes) {
  expectNear("126", printedText("126-later", ludbMillivolts("126", 1), "QT_INTERVAL", {.gain = 0.8}),
             annotated("126", Interval::qt), 25.0);
}

// Paced records as an acquisition of narrower band records them (each lead through
// (1, 2, 1) / 4, 45 Hz at -3 dB): the spike spreads over two samples each way, and it was
// counted into the QRS (LUDB 34, ventricular pacing: 172 against 138; 45: 206 against 159).
TEST_F(RecordedIntervalsTest, PacingSpikeOfANarrowerBandLeftOutOfTheQrs) {
  for (const char* number : {"34", "45"}) {
    Millivolts frames = ludbMillivolts(number);
    const Millivolts recorded = frames;
    for (std::size_t k = 1; k + 1 < frames.size(); ++k)
      for (int c = 0; c < 12; ++c)
        frames[k][c] = (recorded[k - 1][c] + 2.0 * recorded[k][c] + recorded[k + 1][c]) / 4.0;
    expectNear(number, printedText(std::string(number) + "-narrower", frames, "QRS_INTERVAL"),
               annotated(number, Interval::qrs), 15.0);
  }
}

// Records sampled 2 ms later (their first sample at 500 Hz left out), so each wave falls
// elsewhere between the 250-Hz samples. LUDB 122's sharp complexes passed for a pacing spike
// in six leads (QRS 28 against 70 ms); LUDB 8's pacing spike, whose fall overshoots the level
// it rose from with the pacemaker's recharge, was no longer found and its QRS started at it
// (160 against 125).
TEST_F(RecordedIntervalsTest, SampledAtAnotherPhaseAsAnnotated) {
  for (const auto& [number, within] : {std::pair{"122", 10.0}, std::pair{"8", 15.0}}) {
    expectNear(number, printedText(std::string(number) + "-later", ludbMillivolts(number, 1), "QRS_INTERVAL"),
               annotated(number, Interval::qrs), within);
  }
}

// Mains hum of 50 µV RMS, which the traces' filter takes out of sight, a tenth of a hertz off
// the grid's 50 or 60 Hz: a narrow QRS (LUDB 18), a bundle-branch block with a first-degree
// AV block (13) and P-synchronous ventricular pacing (72) print their intervals as
// annotated.
TEST_F(RecordedIntervalsTest, MainsHumLeavesTheIntervals) {
  for (const auto& [number, mains] : {std::pair{"18", 60.1}, std::pair{"13", 49.9}, std::pair{"72", 60.1}}) {
    SCOPED_TRACE(mains);
    const Distortion hum{.hum = 0.05, .mains = mains};
    expectAsAnnotated(number, "PR_INTERVAL", Interval::pr, 20.0, hum);
    expectAsAnnotated(number, "QRS_INTERVAL", Interval::qrs, 15.0, hum);
    expectAsAnnotated(number, "QT_INTERVAL", Interval::qt, 25.0, hum);
  }
}

// Recordings never used to set the rules: excerpts of the QT Database, against its
// cardiologist's boundaries. sel302's tall narrow R falls steeply into its S, whose turn
// passed for a pacing spike in every lead (QRS 8 ms against 82); sele0203's T is inverted
// after a depressed ST, and a small wave after it passed for the T's other slope (QT 498
// against 325).
TEST_F(RecordedIntervalsTest, QtDatabaseExcerptsAsAnnotated) {
  struct Case {
    const char* record;
    long first;
    const char* name;
    Interval interval;
    double within;
  };
  for (const Case& c : {Case{"sel302", 150467, "QRS_INTERVAL", Interval::qrs, 10.0},
                        Case{"sele0203", 151571, "QT_INTERVAL", Interval::qt, 25.0}}) {
    expectNear(c.record, printedText(c.record, qtdbMillivolts(c.record, c.first), c.name),
               qtdbAnnotated(c.record, c.first, c.interval), c.within);
  }
}

// The rhythm strip's heart rate stands whole inside the strip and clear of its trace: drawn
// with and without its beats, the pixels that differ (the label) have no trace pixel at
// or next to them, and none lies on the strip's edge.
TEST_F(EcgReportIntervalsTest, RhythmStripHeartRateClearOfTheTrace) {
  testApplication();
  for (const char* number : {"1", "13", "24", "72", "118", "140"}) {
    SCOPED_TRACE(number);
    record(number);
    report.prepare();
    const TfrEcgView* shown = nullptr;
    for (const auto& object : report.report.PreparedPages().front()->Objects)
      if (object->Name == "EcgReferenceGraphic") shown = dynamic_cast<const TfrEcgView*>(object.get());
    ASSERT_TRUE(shown);
    TfrEcgView labelled = *shown;
    labelled.x = labelled.y = 0;
    labelled.FrameTyp = 0;
    TfrEcgView bare = labelled;
    bare.marks.clear();
    constexpr double scale = 10.0 / 3.6;  // 10 pixels per millimetre
    const int width = static_cast<int>(labelled.dx * scale), height = static_cast<int>(labelled.dy * scale);
    const QImage with = drawOnPage(labelled, width, height, scale);
    const QImage without = drawOnPage(bare, width, height, scale);
    const auto dark = [&](int x, int y) {
      return x >= 0 && y >= 0 && x < width && y < height && qGray(without.pixel(x, y)) < 128;
    };
    int label = 0, touching = 0, onEdge = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (with.pixel(x, y) == without.pixel(x, y)) continue;
        ++label;
        if (x <= 1 || y <= 1 || x >= width - 2 || y >= height - 2) ++onEdge;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (dark(x + dx, y + dy)) ++touching;
      }
    EXPECT_GT(label, 0);
    EXPECT_EQ(touching, 0);
    EXPECT_EQ(onEdge, 0);
  }
}

}  // namespace
