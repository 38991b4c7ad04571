// The sweep monitor of the live test at 1920 x 1080: 13 leads at 250 Hz in the live
// ring, one hand-over of 10 samples (40 ms) per update. Five-second pages draw sample to
// sample (expanded), ten-second pages one envelope stroke per column (compressed).
#include <benchmark/benchmark.h>

#include <vector>

#include "StandardLeads.h"
#include "SyntheticEcg.h"
#include "TBufferedSignal.h"
#include "TSignalMonitorDisplay.h"

namespace {

constexpr int leads = 13;
constexpr int rate = 250;
constexpr int handOver = rate / 25;

// Counts of the 10-bit converter over -2..2 mV.
short toCounts(double millivolts) {
  const double counts = millivolts * 256;
  return static_cast<short>(counts < -512 ? -512 : counts > 511 ? 511 : counts);
}

class LiveRecording {
 public:
  LiveRecording() : signal(1024, 20480, leads, rate), ecg(leads, SyntheticEcg::Options{.rrVariation = 0.05}) {
    signal.setResolution(10);
    signal.setRange(-2.0, 2.0);
    nameStandardLeads(signal);
    for (int c = 0; c < leads; ++c) frames[c].resize(handOver);
  }
  void append() {
    std::vector<const short*> channels;
    for (int c = 0; c < leads; ++c) {
      for (int i = 0; i < handOver; ++i)
        frames[c][i] = toCounts(ecg.millivolts(c, static_cast<double>(sample + i) / rate));
      channels.push_back(frames[c].data());
    }
    signal.appendChannels(channels.data(), handOver);
    sample += handOver;
  }

  TBufferedSignal<short> signal;

 private:
  SyntheticEcg ecg;
  std::vector<short> frames[leads];
  long sample = 0;
};

void prepare(TSignalMonitorDisplay& monitor, LiveRecording& recording, double viewTime) {
  monitor.resize(1920, 1080);
  monitor.show();
  for (int i = 0; i < 25 * 20; ++i) recording.append();
  monitor.setViewTime(viewTime);
  monitor.setSignal(&recording.signal);
}

void BM_SweepMonitorHandOver(benchmark::State& state) {
  TSignalMonitorDisplay monitor;
  LiveRecording recording;
  prepare(monitor, recording, static_cast<double>(state.range(0)));
  for (auto _ : state) {
    recording.append();
    monitor.updateGraphic();
  }
  state.SetLabel(state.range(0) * 250 < 1920 ? "expanded" : "compressed");
}
BENCHMARK(BM_SweepMonitorHandOver)->Arg(5)->Arg(10)->Arg(60)->Unit(benchmark::kMicrosecond);

// A change of setting: the grid and every trace redrawn.
void BM_SweepMonitorFullRedraw(benchmark::State& state) {
  TSignalMonitorDisplay monitor;
  LiveRecording recording;
  prepare(monitor, recording, static_cast<double>(state.range(0)));
  for (auto _ : state) monitor.changed();
}
BENCHMARK(BM_SweepMonitorFullRedraw)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
