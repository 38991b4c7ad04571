#pragma once
// The stages of the ECG filter chains: the fixed FIR kernels, designed for 250 Hz,
// and the choice that the settings "filter/noise" and "filter/baseline" make.
#include <vector>

class TSignal;

namespace ecgkernels {

// Equiripple band-stop at 50 Hz / 60 Hz, 109 taps, linear phase.
const std::vector<double>& notch50Hz();
const std::vector<double>& notch60Hz();
// Kaiser-window low-pass (60 dB), 62 taps summing to 1: flat to 30 Hz, 0.79 at 40 Hz.
const std::vector<double>& lowpass35Hz();
// Unit impulse at 191 minus three cascaded 128-sample moving averages, 382 taps.
constexpr int baselineRun = 128;                           // each moving average's length
constexpr int baselineCentre = (3 * baselineRun - 2) / 2;  // 191
const std::vector<double>& baseline();

}  // namespace ecgkernels

struct ECGFilterStages {
  const std::vector<double>* noise = nullptr;  // null: no noise stage
  bool baseline = false;
  double mains = 50.0;  // Hz, the grid's: 60 where the noise stage is the 60-Hz notch

  // Reads the two settings (defaults "notch50hz" and "yes"); values compare exactly.
  static ECGFilterStages fromSettings();
  // Gives a stage's output signal the resolution, range and lead names of its input.
  static void copyLook(TSignal& from, TSignal& to);
};
