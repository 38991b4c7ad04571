// noisy_recording RECORD OUT [--snr DB] [--white UV] [--breathing MV] [--mains UV] [--hz F] [--gain G]
//                 [--skip N] [--seed N]
//
// Writes a WFDB record (path without extension) in the demonstration layout that
// stress_run replays: 250 Hz frames of 13 little-endian doubles in mV, the record's
// channels on the first leads, the others 0. With --snr, electrode-motion noise is added
// to every channel, scaled so that the channel's RMS over the noise's RMS is DB decibels.
// The noise of a channel is its own draw of two parts of equal RMS:
// - a baseline that wanders: a leaky random walk (time constant 4 s) smoothed below 2 Hz;
// - bursts of motion, one every 8 s on average, 0.3 to 2.5 s long, each a Hann-shaped
//   stretch of white noise band-limited to 2-20 Hz, the band of the QRS complexes.
// With --white, white Gaussian noise of UV microvolts RMS is added to every channel (an
// amplifier's and the skin's noise, which single beats carry and averaged beats do not).
// With --breathing, every channel's baseline wanders MV millivolts at 0.3 Hz (a breath every
// 3.3 s), each channel at a phase of its own. With --mains, mains hum of UV microvolts RMS at
// F hertz (--hz, 50 unless given) is added to every channel, each at a phase of its own.
// With --gain, the record's own signal is scaled by G first (a low-voltage ECG at G < 1).
// With --skip, the record's first N samples (at its own rate) are left out before it is
// resampled: the same heart sampled at another phase.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "PolyphaseResampler.h"
#include "WfdbRecord.h"

namespace {

constexpr int rate = 250;
constexpr int leads = 13;

// One-pole low-pass coefficient for a cut-off of `hz`.
double onePole(double hz) {
  return 1.0 - std::exp(-2.0 * M_PI * hz / rate);
}

double rms(const std::vector<double>& x) {
  double sum = 0.0;
  for (double v : x) sum += v * v;
  return x.empty() ? 0.0 : std::sqrt(sum / x.size());
}

void scaleToUnitRms(std::vector<double>& x) {
  const double r = rms(x);
  if (r > 0)
    for (double& v : x) v /= r;
}

std::vector<double> wanderingBaseline(std::size_t n, std::mt19937& random) {
  std::normal_distribution<double> white;
  const double leak = std::exp(-1.0 / (4.0 * rate)), smooth = onePole(2.0);
  std::vector<double> out(n);
  double walk = 0.0, y = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    walk = leak * walk + white(random);
    y += smooth * (walk - y);
    out[i] = y;
  }
  scaleToUnitRms(out);
  return out;
}

std::vector<double> motionBursts(std::size_t n, std::mt19937& random) {
  std::normal_distribution<double> white;
  std::exponential_distribution<double> gap(1.0 / (8.0 * rate));
  std::uniform_real_distribution<double> length(0.3 * rate, 2.5 * rate);
  const double high = onePole(20.0), low = onePole(2.0);
  std::vector<double> out(n, 0.0);
  for (double at = gap(random); at < n; at += gap(random)) {
    const auto first = static_cast<std::size_t>(at), size = static_cast<std::size_t>(length(random));
    double a = 0.0, b = 0.0;
    for (std::size_t k = 0; k < size && first + k < n; ++k) {
      const double w = white(random);
      a += high * (w - a);
      b += low * (w - b);
      out[first + k] = (a - b) * 0.5 * (1.0 - std::cos(2.0 * M_PI * k / size));
    }
    at += size;
  }
  scaleToUnitRms(out);
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: noisy_recording RECORD OUT [--snr DB] [--white UV] [--breathing MV] [--mains UV] "
                 "[--hz F] [--gain G] [--skip N] [--seed N]\n");
    return 2;
  }
  double snr = NAN, white = 0.0, breathing = 0.0, mains = 0.0, hz = 50.0, gain = 1.0;
  unsigned seed = 1;
  long skip = 0;
  for (int i = 3; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--snr")) snr = std::stod(argv[i + 1]);
    if (!std::strcmp(argv[i], "--white")) white = std::stod(argv[i + 1]) / 1000.0;  // mV
    if (!std::strcmp(argv[i], "--breathing")) breathing = std::stod(argv[i + 1]);
    if (!std::strcmp(argv[i], "--mains"))
      mains = std::stod(argv[i + 1]) * std::sqrt(2.0) / 1000.0;  // mV peak
    if (!std::strcmp(argv[i], "--hz")) hz = std::stod(argv[i + 1]);
    if (!std::strcmp(argv[i], "--gain")) gain = std::stod(argv[i + 1]);
    if (!std::strcmp(argv[i], "--skip")) skip = std::stol(argv[i + 1]);
    if (!std::strcmp(argv[i], "--seed")) seed = static_cast<unsigned>(std::stoul(argv[i + 1]));
  }
  try {
    WfdbRecord record(argv[1]);
    const int channels = std::min(record.signalCount(), leads);
    PolyphaseResampler resampler(static_cast<int>(record.frequency()), rate, record.signalCount());
    std::vector<int> adc(record.signalCount());
    std::vector<double> frame(record.signalCount()), samples;
    for (long k = 0; k < skip && record.readFrame(adc.data()); ++k) {
    }
    while (record.readFrame(adc.data())) {
      for (int c = 0; c < record.signalCount(); ++c) frame[c] = record.toPhysical(c, adc[c]);
      if (static_cast<int>(record.frequency()) == rate)
        samples.insert(samples.end(), frame.begin(), frame.end());
      else
        resampler.push(frame.data(), samples);
    }
    if (static_cast<int>(record.frequency()) != rate) resampler.finish(samples);
    const std::size_t frames = samples.size() / record.signalCount();

    std::mt19937 random(seed);
    std::normal_distribution<double> gaussian;
    std::uniform_real_distribution<double> phase(0.0, 2.0 * M_PI);
    std::vector<std::vector<double>> lead(channels, std::vector<double>(frames));
    for (int c = 0; c < channels; ++c) {
      const double breath = breathing > 0.0 ? phase(random) : 0.0;  // drawn only then: a seed's noise stays
      const double hum = mains > 0.0 ? phase(random) : 0.0;
      for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        lead[c][i] =
            gain * samples[i * record.signalCount() + c] + (white > 0.0 ? white * gaussian(random) : 0.0) +
            breathing * std::sin(2.0 * M_PI * 0.3 * t + breath) + mains * std::sin(2.0 * M_PI * hz * t + hum);
      }
      if (std::isnan(snr)) continue;
      double mean = 0.0;
      for (double v : lead[c]) mean += v / frames;
      std::vector<double> centred(lead[c]);
      for (double& v : centred) v -= mean;
      const double noiseRms = rms(centred) / std::pow(10.0, snr / 20.0);
      const std::vector<double> baseline = wanderingBaseline(frames, random),
                                bursts = motionBursts(frames, random);
      for (std::size_t i = 0; i < frames; ++i)
        lead[c][i] += noiseRms * (baseline[i] + bursts[i]) / std::sqrt(2.0);
    }
    std::ofstream out(argv[2], std::ios::binary);
    for (std::size_t i = 0; i < frames; ++i)
      for (int c = 0; c < leads; ++c) {
        const double v = c < channels ? lead[c][i] : 0.0;
        out.write(reinterpret_cast<const char*>(&v), sizeof v);  // little-endian hosts
      }
    if (!out) throw std::runtime_error(std::string("cannot write ") + argv[2]);
    std::printf("%zu frames, %.3f s\n", frames, static_cast<double>(frames) / rate);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "noisy_recording: %s\n", e.what());
    return 1;
  }
  return 0;
}
