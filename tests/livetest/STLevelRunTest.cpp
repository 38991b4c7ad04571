// ST levels of whole stress tests on LUDB records (40 s of a 10-s record looped, left in the
// rest stage) held against the cardiologists' annotations: a bundle-branch block, and a lead
// without signal; an ST depression added to a synthetic ECG; and a stage of MIT-BIH 119 that
// begins in electrode-motion noise, held against the same stage without it.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "StressRun.h"
#include "SyntheticEcg.h"
#include "TErgoStudy.h"
#include "TTrend.h"
#include "TValueArray.h"
#include "TVclErgoDatabase.h"
#include "TempDir.h"
#include "WfdbCountSource.h"

namespace {

const std::filesystem::path ludb = std::filesystem::path(ONDRELIX_ECG_DATA_DIR) / "ludb";
constexpr int leads = 12;
constexpr int rate = WfdbCountSource::Rate;
constexpr const char* leadNames[leads] = {"I",  "II", "III", "aVR", "aVL", "aVF",
                                          "V1", "V2", "V3",  "V4",  "V5",  "V6"};

// A record's twelve leads in mV at 250 Hz.
std::vector<std::array<double, leads>> ludbFrames(const std::string& number) {
  WfdbCountSource source(ludb / number, WfdbCountSource::Centring::none);
  std::vector<short> frame(source.channelCount());
  std::vector<std::array<double, leads>> frames;
  while (source.read(frame.data(), 1) == 1) {
    auto& out = frames.emplace_back();
    for (int c = 0; c < leads; ++c) out[c] = frame[c] / 256.0;
  }
  return frames;
}

class STLevelRun : public ::testing::Test {
 protected:
  // Each lead's ST level of the rest stage as stored, NaN where the lead had no value; the
  // record in the demonstration layout (13 doubles a frame, CM5 at 0), `settings` the DB.ini lines.
  std::array<double, leads> restLevels(const std::vector<std::array<double, leads>>& frames,
                                       const std::string& settings) {
    return run(frames, settings, {}, 40, [](TErgoStudy&) {});
  }

  // Runs the frames as a Bruce test with `keys`, finished at `finishAt` s; `look` sees the study.
  std::array<double, leads> run(const std::vector<std::array<double, leads>>& frames,
                                const std::string& settings, const std::vector<StressRunOptions::Key>& keys,
                                double finishAt, const std::function<void(TErgoStudy&)>& look) {
    const std::filesystem::path data = temp / std::to_string(++runs), recording = temp / "record.ecg";
    std::filesystem::create_directories(data);
    if (!settings.empty()) std::ofstream(data / "DB.ini") << "[Config]\n" << settings << "\n";
    {
      std::ofstream out(recording, std::ios::binary);
      for (const auto& frame : frames) {
        double values[13] = {};
        std::copy(frame.begin(), frame.end(), values);
        out.write(reinterpret_cast<const char*>(values), sizeof values);
      }
    }
    StressRunOptions options;
    options.recording = recording;
    options.protocol = "Bruce";
    options.data = data;
    options.keys = keys;
    options.finishAt = finishAt;
    const StressRunReport report = runStressTest(options);
    TVclErgoDatabase db(data, data / "DB.ini");
    TErgoStudy* study = db.openStudy(report.studyId);
    std::array<double, leads> levels{};
    for (int lead = 0; lead < leads; ++lead) {
      const std::string suffix = "(" + std::to_string(lead) + ")";
      const auto* trend = static_cast<const TTrend*>(study->resultSet->getResult("STLEVEL_TREND" + suffix));
      const auto& stages =
          static_cast<const TValueArray*>(study->resultSet->getResult("STLEVEL_PER_STAGE" + suffix))->values;
      levels[lead] = trend->getCount() > 0 && !stages.empty() ? stages[0] : std::nan("");
    }
    look(*study);
    db.closeStudy(study);
    return levels;
  }

  TempDir temp;
  int runs = 0;
};

// The cardiologists' annotations of LUDB 24 (complete left bundle-branch block, QRS 163 ms):
// per lead the median over the beats of the level at J + 80 ms less the PQ junction (Q - 20
// .. Q - 8 ms), J and Q the medians over the leads of the annotated QRS ends and onsets. At
// fixed points from the R peak the baseline fell on the late QRS upstroke: II read -4.1 mm,
// V3 +5.8 mm.
TEST_F(STLevelRun, LeftBundleBranchBlockAgainstItsAnnotations) {
  const double annotated[leads] = {-1.28, -0.73, +0.40, +1.11, -1.20, -0.27,
                                   +1.20, +0.98, +0.80, -0.19, -0.76, -0.96};
  const auto levels = restLevels(ludbFrames("24"), "");
  int within = 0;
  for (int lead = 0; lead < leads; ++lead) {
    EXPECT_NEAR(levels[lead], annotated[lead], 0.75) << leadNames[lead];
    within += std::abs(levels[lead] - annotated[lead]) <= 0.5;
  }
  EXPECT_GE(within, 11);
}

// -1.0 mm added to V5 of a synthetic ECG (R every 0.8 s, QRS 80 ms) from 80 to 200 ms after
// each R peak, with 20-ms ramps, where the ST point J + 80 ms lies: the measured level falls
// by 1.0 mm with the setting of a new installation and with "Automático", whose J + 10 ms
// used to miss it.
TEST_F(STLevelRun, AnInjectedDepressionIsReadAsInjected) {
  const SyntheticEcg ecg(leads, {.rr = 0.8, .firstBeat = 0.5});
  std::vector<std::array<double, leads>> clean(45 * rate);
  for (int i = 0; i < static_cast<int>(clean.size()); ++i)
    for (int c = 0; c < leads; ++c) clean[i][c] = ecg.millivolts(c, static_cast<double>(i) / rate);
  auto depressed = clean;
  for (int i = 0; i < static_cast<int>(depressed.size()); ++i) {
    const double t = std::fmod(static_cast<double>(i) / rate - 0.5 + 0.8, 0.8);  // from the R peak
    depressed[i][10] -= 0.1 * std::clamp(std::min(t - 0.06, 0.22 - t) / 0.02, 0.0, 1.0);
  }
  for (const char* settings : {"", "process\\STCalc=auto"}) {
    SCOPED_TRACE(settings);
    const auto before = restLevels(clean, settings), after = restLevels(depressed, settings);
    EXPECT_NEAR(after[10] - before[10], -1.0, 0.1);
    for (int lead = 0; lead < leads; ++lead)
      if (lead != 10) {
        EXPECT_NEAR(after[lead], before[lead], 0.05) << leadNames[lead];
      }
  }
}

TEST_F(STLevelRun, ALeadWithoutSignalHasNoValue) {
  auto frames = ludbFrames("12");
  for (auto& frame : frames) frame[8] = 0.0;  // V3
  const auto levels = restLevels(frames, "");
  for (int lead = 0; lead < leads; ++lead) EXPECT_EQ(std::isnan(levels[lead]), lead == 8) << leadNames[lead];
}

// 50 s of sinus rhythm, then a stage of 40 s of ventricular beats alone: the dominant beat
// learnt at rest stays, the ventricular stage stores an empty averaged beat (its ST prints "-")
// while the rest stage stores the sinus beat's.
TEST_F(STLevelRun, AStageOfVentricularBeatsAloneHasNoAveragedBeat) {
  const SyntheticEcg ecg(leads, {.rr = 0.8, .firstBeat = 0.5});
  std::vector<std::array<double, leads>> frames(90 * rate);
  for (int i = 0; i < static_cast<int>(frames.size()); ++i) {
    const double t = static_cast<double>(i) / rate;
    const double v = 50.45 + 0.9 * std::round((t - 50.45) / 0.9);  // the nearest ventricular beat
    for (int c = 0; c < leads; ++c) {
      if (t < 50.0) {
        frames[i][c] = ecg.millivolts(c, t);
        continue;
      }
      const double x = (t - v) / 0.04, y = (t - v - 0.3) / 0.07;
      const double st = std::clamp(std::min(t - v - 0.06, v + 0.25 - t) / 0.03, 0.0, 1.0);
      frames[i][c] = (c % 3 == 0 ? -1.0 : 1.0) *
                     (1.2 * std::exp(-0.5 * x * x) - 0.25 * st - 0.35 * std::exp(-0.5 * y * y));
    }
  }
  std::vector<bool> blocksWithBeat;
  run(frames, "", {{'N', 50.0}}, 90, [&](TErgoStudy& study) {
    const int length = 200;
    for (int first = 0; first + length <= study.averages->getSampleCount(); first += length) {
      bool any = false;
      std::vector<double> samples(length);
      for (int lead = 0; lead < study.averages->getChannelCount(); ++lead) {
        study.averages->getSamples(lead, first, length, samples.data());
        any = any || std::any_of(samples.begin(), samples.end(), [](double s) { return s != 0.0; });
      }
      blocksWithBeat.push_back(any);
    }
  });
  EXPECT_EQ(blocksWithBeat, (std::vector<bool>{true, false}));
}

// MIT-BIH 119 (II and V1) with electrode-motion noise from 540 to 660 s, at the size the noise
// stress test gives it at 0 dB: the stage of 600-750 s, noisy in its first minute, reads the
// ST of its quiet seconds. Before, every reading of the stage counted, those from averages
// made of noisy beats too, and II read -1.5 mm against -0.2 without the noise.
TEST_F(STLevelRun, AStagesSTIsReadFromItsQuietSeconds) {
  const auto mv = [](const std::string& record, int frames) {
    WfdbCountSource source(std::filesystem::path(ONDRELIX_ECG_DATA_DIR) / record,
                           WfdbCountSource::Centring::all);
    std::vector<std::array<double, 2>> out(frames);
    short counts[2];
    for (auto& frame : out) {
      if (source.read(counts, 1) != 1) break;
      frame = {counts[0] / 256.0, counts[1] / 256.0};
    }
    return out;
  };
  const int frames = 760 * rate;
  const auto ecg = mv("mitdb/119", frames), noise = mv("nstdb/em900", frames);
  const double gains[2] = {2.56, 4.24};
  std::vector<std::array<double, leads>> clean(frames), noisy(frames);
  for (int i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double taper = std::clamp(std::min(t - 540.0, 660.0 - t), 0.0, 1.0);  // no step
    for (int k = 0; k < 2; ++k) {
      const int lead = k == 0 ? 1 : 6;  // II, V1
      clean[i][lead] = ecg[i][k];
      noisy[i][lead] = ecg[i][k] + taper * gains[k] * noise[i][k];
    }
  }
  const auto stage = [this](const std::vector<std::array<double, leads>>& frames) {
    std::array<double, 2> levels{};
    run(frames, "", {{'N', 150}, {'N', 300}, {'N', 450}, {'N', 600}, {'N', 750}}, 760,
        [&](TErgoStudy& study) {
          for (int k = 0; k < 2; ++k) {
            const std::string lead = k == 0 ? "(1)" : "(6)";
            levels[k] =
                static_cast<const TValueArray*>(study.resultSet->getResult("STLEVEL_PER_STAGE" + lead))
                    ->values.at(4);
          }
        });
    return levels;
  };
  const auto quiet = stage(clean), levels = stage(noisy);
  for (int k = 0; k < 2; ++k) EXPECT_NEAR(levels[k], quiet[k], 0.5) << (k == 0 ? "II" : "V1");
}

}  // namespace
