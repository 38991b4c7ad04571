// ecg_replay [--classify|--analyze] [--center] RECORD | ecg_replay [--classify|--analyze] --synthetic MINUTES
//
// Feeds a WFDB record (path without extension; every channel, resampled to 250 Hz,
// in counts of a 10-bit converter over +-2 mV) or a synthetic 13-lead ECG through
// the live chain in hand-overs of 10 frames, as fast as possible. Prints one line
// per emitted beat (fiducial time in s, RR, mean RR, heart rate, valid flag) and a
// summary: recording seconds, processing seconds, times real time, peak memory.
// A channel whose median lies outside the middle half of that range has it removed first,
// as the program's AC-coupled amplifier would deliver it; --center removes every channel's.
// --classify stores the recording and its beats as a study's sample and beat files
// and classifies them off-line afterwards; each beat line then adds its class id and
// basic type code, and the summary the classes, classification time and memory.
// --analyze classifies as --classify does, then runs the six arrhythmia analyses over
// the study and prints their main counts.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "LiveChain.h"
#include "StoredStudy.h"
#include "StudyAnalyses.h"
#include "SyntheticEcg.h"
#include "WfdbCountSource.h"

namespace {

// Interleaved frames of counts, a hand-over at a time.
class FrameSource {
 public:
  virtual ~FrameSource() = default;
  virtual int channelCount() const = 0;
  virtual int read(short* counts, int frames) = 0;
};

class RecordSource : public FrameSource {
 public:
  RecordSource(const char* record, WfdbCountSource::Centring centring) : source(record, centring) {}
  int channelCount() const override { return source.channelCount(); }
  int read(short* counts, int frames) override { return source.read(counts, frames); }

 private:
  WfdbCountSource source;
};

class SyntheticSource : public FrameSource {
 public:
  explicit SyntheticSource(double minutes)
      : ecg(13, {.rr = 0.8, .rrVariation = 0.03, .wander = 0.15, .hum = 0.02}),
        total(static_cast<long>(minutes * 60.0 * LiveChain::rate)) {}
  int channelCount() const override { return ecg.channelCount(); }
  int read(short* counts, int frames) override {
    int done = 0;
    for (; done < frames && next < total; ++done, ++next)
      for (int c = 0; c < ecg.channelCount(); ++c)
        counts[done * ecg.channelCount() + c] =
            WfdbCountSource::toCounts(ecg.millivolts(c, static_cast<double>(next) / LiveChain::rate));
    return done;
  }

 private:
  SyntheticEcg ecg;
  long total;
  long next = 0;
};

std::string beatLine(const TBeat& beat) {
  int first = 0;
  while (first + 1 < beat.signal->getChannelCount() && beat.getMeasure(first, TBeat::detectionLead) != 1.0)
    ++first;
  std::ostringstream line;
  line << std::fixed << std::setprecision(4) << beat.getMeasure(first, TBeat::fiducialTime) << ' '
       << std::setprecision(6) << beat.getGlobalValue(TBeat::rrInterval) << ' '
       << beat.getGlobalValue(TBeat::meanRR) << ' ' << std::setprecision(4)
       << beat.getGlobalValue(TBeat::heartRate) << ' ' << (beat.valid ? 1 : 0);
  return line.str();
}

int usage() {
  std::fprintf(stderr,
               "usage: ecg_replay [--classify|--analyze] [--center] RECORD\n"
               "       ecg_replay [--classify|--analyze] --synthetic MINUTES\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  const bool analyze = argc > 1 && std::strcmp(argv[1], "--analyze") == 0;
  const bool classify = analyze || (argc > 1 && std::strcmp(argv[1], "--classify") == 0);
  if (classify) --argc, ++argv;
  std::unique_ptr<FrameSource> source;
  try {
    if (argc == 3 && std::strcmp(argv[1], "--synthetic") == 0)
      source = std::make_unique<SyntheticSource>(std::stod(argv[2]));
    else if (argc == 3 && std::strcmp(argv[1], "--center") == 0)
      source = std::make_unique<RecordSource>(argv[2], WfdbCountSource::Centring::all);
    else if (argc == 2 && argv[1][0] != '-')
      source = std::make_unique<RecordSource>(argv[1], WfdbCountSource::Centring::offCentre);
    else
      return usage();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ecg_replay: %s\n", e.what());
    return 1;
  }

  LiveChain chain(source->channelCount());
  chain.onBeat = [](const TBeat& beat) { std::printf("%s\n", beatLine(beat).c_str()); };
  std::unique_ptr<StoredStudy> study;
  std::vector<std::string> lines;
  if (classify) {
    study = std::make_unique<StoredStudy>(source->channelCount(), LiveChain::rate);
    chain.onBeat = [&](const TBeat& beat) {
      study->addBeat(beat);
      lines.push_back(beatLine(beat));
    };
  }
  std::vector<short> counts(LiveChain::handOverFrames * source->channelCount());
  std::chrono::steady_clock::duration processing{};
  while (const int frames = source->read(counts.data(), LiveChain::handOverFrames)) {
    const auto start = std::chrono::steady_clock::now();
    chain.handOver(counts.data(), frames);
    processing += std::chrono::steady_clock::now() - start;
    if (study) study->append(counts.data(), frames);
  }
  chain.finish();

  std::ostringstream classified;
  if (study) {
    study->classify();
    for (size_t i = 0; i < lines.size(); ++i) {
      const int classId = study->classOf(static_cast<int>(i));
      std::printf("%s %d %d\n", lines[i].c_str(), classId, study->typeOf(classId));
    }
    classified << std::fixed << std::setprecision(3) << ", " << study->classCount()
               << " classes, classification " << study->seconds() << " s, peak memory "
               << std::setprecision(1) << study->peakMegabytes() << " MB (" << study->startMegabytes()
               << " MB before)";
    if (analyze) std::printf("%s\n", analyzeStudy(*study).c_str());
  }

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const double recorded = chain.liveSignal().getDuration();
  const double seconds = std::chrono::duration<double>(processing).count();
  std::printf("# %.2f s recorded, %.3f s processing, %.0fx real time, peak memory %.1f MB%s\n", recorded,
              seconds, seconds > 0 ? recorded / seconds : 0.0, usage.ru_maxrss / 1024.0,
              classified.str().c_str());
  return 0;
}
