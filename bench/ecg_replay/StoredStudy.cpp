/*
 * Writes samples and beats to files in a temporary folder, then classifies them in one pass while
 * measuring time and memory. Append and addBeat fill the files, classify creates the class store,
 * and the class queries read the results, so classify has to come before typeOf.
 */
#include "StoredStudy.h"

#include <chrono>
#include <fstream>
#include <string>

#include "StartupLabels.h"
#include "TBeatClusterizer.h"
#include "TECGWaveletTransform.h"

namespace {

// A "VmRSS" or "VmHWM" line of /proc/self/status, in MB.
double statusMegabytes(const std::string& key) {
  std::ifstream status("/proc/self/status");
  // Matches the key only at the start of a line. The kernel reports kB, so "VmRSS: 20480 kB"
  // parses as 20480 and returns 20.
  for (std::string line; std::getline(status, line);)
    if (line.rfind(key + ":", 0) == 0) return std::stod(line.substr(key.size() + 1)) / 1024.0;
  return 0;
}

// Starts a new peak of resident memory from the current resident size.
void resetPeakMemory() {
  // On Linux, writing 5 resets VmHWM to the current resident size, so the later peak leaves out
  // earlier, higher use.
  std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace

StoredStudy::StoredStudy(int channels, int rate)
    : samples((dir / "00000001.ecg").string(), channels, rate, 4096, FileMode::create),
      beats(&samples, (dir / "00000001.beats").string(), FileMode::create) {
  samples.setResolution(10);
  samples.setRange(-2.0, 2.0);
}

void StoredStudy::append(const short* counts, int frames) {
  // The size is in bytes: 10 frames of 13 channels make 260.
  samples.appendData(counts, static_cast<unsigned>(frames * samples.getChannelCount() * sizeof(short)));
}

void StoredStudy::classify() {
  useStartupLabels();
  startMB = statusMegabytes("VmRSS");
  resetPeakMemory();
  const auto start = std::chrono::steady_clock::now();
  store = std::make_unique<TRawFileBeatClassification>(&samples, &beats, (dir / "00000001.class").string(),
                                                       FileMode::create);
  {
    // The inner block destroys the transform and the clusterizer before the clock is read, so
    // their clean-up counts in the classification time.
    TECGWaveletTransform<short> transform(&samples);
    TBeatClusterizer clusterizer(&transform, false);
    clusterizer.setClassification(store.get());
    clusterizer.begin(&beats, &samples, nullptr);
    clusterizer.classifyAll();
    clusterizer.end();
  }
  classificationSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  peakMB = statusMegabytes("VmHWM");
}

int StoredStudy::typeOf(int classId) {
  const TBeatClass* c = store->getClass(classId);
  return c ? c->getType() : -1;
}

int StoredStudy::classOf(int i) {
  TBeat beat;
  // A beat that cannot be read gives class 0.
  return beats.getBeat(i, beat) ? beat.classId : 0;
}
