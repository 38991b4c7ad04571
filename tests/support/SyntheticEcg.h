#pragma once
// Deterministic synthetic ECG in mV for tests and benchmarks: P, Q, R, S and T waves
// as Gaussians, beats every `rr` seconds (first R at `firstBeat`), optionally with a
// slow RR modulation, baseline wander and mains hum, or at explicit times with their
// own sizes. Each lead scales the waves by its own gain; leads 3 (aVR-like) and 6
// (V1-like) of a 13-lead set are inverted.
#include <algorithm>
#include <vector>

class SyntheticEcg {
 public:
  struct Options {
    double rr = 0.8;           // s
    double firstBeat = 0.5;    // s
    double rrVariation = 0.0;  // s, amplitude of the beat-time modulation
    double wander = 0.0;       // mV at 0.15 Hz
    double hum = 0.0;          // mV at 50 Hz
    double amplitude = 1.0;    // mV of the R wave in lead 0
  };
  struct Beat {
    double time;   // s of the R peak
    double scale;  // of every wave
  };

  SyntheticEcg(int channels, const Options& options);
  // Only the given beats, in time order.
  SyntheticEcg(int channels, std::vector<Beat> beats);

  double millivolts(int channel, double t) const;
  // Time of beat k's R peak.
  double beatTime(long k) const;
  int channelCount() const { return static_cast<int>(gains.size()); }

 private:
  double beatsAround(double t) const;

  Options options;
  std::vector<Beat> beats;
  std::vector<double> gains;
};

// Appends `frames` samples of every lead of the ECG (a SyntheticEcg or what gives the same
// millivolts and channelCount) to a signal that takes channel arrays of 16-bit samples
// (appendChannels), one second at a time, at `perMillivolt` units per mV.
template <typename Signal, typename Ecg>
void appendSyntheticEcg(Signal& signal, const Ecg& ecg, long frames, int rate, double perMillivolt) {
  const int leads = ecg.channelCount();
  std::vector<std::vector<short>> chunk(leads, std::vector<short>(rate));
  std::vector<const short*> channels;
  for (auto& lead : chunk) channels.push_back(lead.data());
  for (long first = 0; first < frames; first += rate) {
    const int count = static_cast<int>(std::min<long>(rate, frames - first));
    for (int c = 0; c < leads; ++c)
      for (int i = 0; i < count; ++i)
        chunk[c][i] =
            static_cast<short>(ecg.millivolts(c, static_cast<double>(first + i) / rate) * perMillivolt);
    signal.appendChannels(channels.data(), count);
  }
}
