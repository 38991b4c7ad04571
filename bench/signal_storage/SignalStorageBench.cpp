// One hour of 13-lead 250 Hz ECG: appended to a live ring and to a sample file in
// acquisition-sized chunks, then read back from the file through the block cache, lead
// by lead over the whole recording and window by window over all leads.
// Counters: frames/s, bytes/s, file bytes read per pass (from /proc/self/io) and the
// process's peak resident memory; run one benchmark per process for a clean peak.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "TBufferedSignal.h"
#include "TRawFileSignal.h"

namespace {

constexpr int leads = 13;
constexpr int rate = 250;
constexpr int hourFrames = 3600 * rate;
constexpr int chunkFrames = 25;  // one 100 ms hand-over of the acquisition
constexpr int frameBytes = 2 * leads;

std::vector<short> chunkOfFrames() {
  std::vector<short> frames(chunkFrames * leads);
  for (size_t i = 0; i < frames.size(); ++i) frames[i] = static_cast<short>((i * 7919) % 4001 - 2000);
  return frames;
}

std::filesystem::path scratch(const char* name) {
  return std::filesystem::temp_directory_path() /
         (std::string("ondrelix-bench-") + std::to_string(getpid()) + name);
}

long long bytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long long value = 0;
  while (io >> key >> value)
    if (key == "rchar:") return value;
  return 0;
}

void reportCounters(benchmark::State& state, long long frames) {
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
  state.counters["MB"] = benchmark::Counter(frames * frameBytes / 1e6, benchmark::Counter::kIsRate);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["peakRSS_MB"] = usage.ru_maxrss / 1024.0;
}

void appendHour(TSignal& signal) {
  const std::vector<short> chunk = chunkOfFrames();
  for (int f = 0; f < hourFrames; f += chunkFrames)
    signal.appendData(chunk.data(), chunk.size() * sizeof(short));
}

void BM_AppendHourToRing(benchmark::State& state) {
  for (auto _ : state) {
    TBufferedSignal<short> ring(1024, 20480, leads, rate);
    appendHour(ring);
    benchmark::DoNotOptimize(ring.getSample(0, hourFrames - 1));
  }
  reportCounters(state, state.iterations() * static_cast<long long>(hourFrames));
}

void BM_AppendHourToSampleFile(benchmark::State& state) {
  const auto path = scratch("-append.ecg");
  for (auto _ : state) {
    TRawFileSignal<short> file(path.string(), leads, rate, 4096, FileMode::create);
    appendHour(file);
  }
  std::filesystem::remove(path);
  reportCounters(state, state.iterations() * static_cast<long long>(hourFrames));
}

// The stored hour that the read benchmarks open.
std::filesystem::path storedHour() {
  static const std::filesystem::path path = [] {
    const auto p = scratch("-read.ecg");
    TRawFileSignal<short> file(p.string(), leads, rate, 4096, FileMode::create);
    appendHour(file);
    return p;
  }();
  return path;
}

constexpr int window = 10 * rate;  // ten seconds, as a review window shows

void readPass(benchmark::State& state, bool leadByLead) {
  const auto path = storedHour();
  std::vector<double> out(window);
  long long read = 0;
  for (auto _ : state) {
    const long long before = bytesReadSoFar();
    TRawFileSignal<short> file(path.string(), leads, rate, 4096, FileMode::open);
    if (leadByLead) {
      for (int c = 0; c < leads; ++c)
        for (int first = 0; first < hourFrames; first += window)
          file.getSamples(c, first, window, out.data());
    } else {
      for (int first = 0; first < hourFrames; first += window)
        for (int c = 0; c < leads; ++c) file.getSamples(c, first, window, out.data());
    }
    benchmark::DoNotOptimize(out.data());
    read += bytesReadSoFar() - before;
  }
  reportCounters(state, state.iterations() * static_cast<long long>(hourFrames));
  state.counters["fileMBread/pass"] = read / 1e6 / state.iterations();
}

void BM_ReadHourLeadByLead(benchmark::State& state) {
  readPass(state, true);
}
void BM_ReadHourWindowByWindow(benchmark::State& state) {
  readPass(state, false);
}

}  // namespace

BENCHMARK(BM_AppendHourToRing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendHourToSampleFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHourLeadByLead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHourWindowByWindow)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(scratch("-read.ecg"));
  return 0;
}
