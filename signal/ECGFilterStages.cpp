/*
 * Builds the FIR kernels on first use and turns two settings into a choice among them. Each kernel
 * is a function-local static, so it is computed once and its address stays good for the life of
 * the program. fromSettings relies on that: it stores a plain pointer to the chosen noise kernel,
 * which nobody has to free, and only a flag for the baseline stage. Nothing is filtered here.
 */
#include "ECGFilterStages.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "ConfigReader.h"
#include "TSignal.h"

namespace {

// Writes each value to k and 108 - k, so the taps are symmetric about index 54, which gives linear
// phase and a delay of 54 samples. The last value, k = 54, is the centre tap and is stored once.
std::vector<double> mirrored(const std::array<double, 55>& firstHalf) {
  std::vector<double> taps(109);
  for (int k = 0; k < 55; ++k) taps[k] = taps[108 - k] = firstHalf[k];
  return taps;
}

}  // namespace

namespace ecgkernels {

const std::vector<double>& notch50Hz() {
  static const std::vector<double> taps = mirrored({
      -0.000532467,  0.0016295622,  0.0012896473,  -0.0004213658, -0.0018740021, -0.0006959577, 0.0020782683,
      0.0024165822,  -0.0010328511, -0.0038652915, -0.0013692518, 0.0039507615,  0.0044406183,  -0.0018547823,
      -0.0067241093, -0.0023141524, 0.0065514219,  0.0071918773,  -0.0029525014, -0.0104640478, -0.0035262502,
      0.009834415,   0.0106030284,  -0.0042931413, -0.0149495289, -0.0049524857, 0.0136460748,  0.0144932509,
      -0.0058020742, -0.0199003666, -0.0064980418, 0.0177153836,  0.0185740742,  -0.0073607276, -0.0249166819,
      -0.0080319171, 0.0216904111,  0.0224794405,  -0.0088264788, -0.02952541,   -0.0094073014, 0.0251797396,
      0.0258163518,  -0.0100496319, -0.0332444539, -0.0104775022, 0.0278097391,  0.0282224064,  -0.0108951901,
      -0.035663472,  -0.0111218609, 0.0292811075,  0.0294245838,  -0.0112673151, 0.9634976521,
  });
  return taps;
}

const std::vector<double>& notch60Hz() {
  static const std::vector<double> taps = mirrored({
      -0.0013606868, 0.0006180812,  0.0017133061,  0.000142694,   -0.0017947918, -0.0000029493, 0.0027754058,
      0.0006718192,  -0.0033302696, -0.0011814371, 0.0042042314,  0.0021747477,  -0.0048679275, -0.0033063931,
      0.0055444819,  0.0048100412,  -0.0059849253, -0.0065434132, 0.0062180162,  0.0085579664,  -0.0061002365,
      -0.0107561316, 0.0055981119,  0.0130971338,  -0.0046305925, -0.0154724968, 0.0031656817,  0.0177874302,
      -0.0011774193, -0.0199173718, -0.001323336,  0.0217438104,  0.0043029668,  -0.0231450664, -0.007694622,
      0.0240115217,  0.0114042504,  -0.0242501274, -0.0153113,    0.023792901,   0.0192771138,  -0.0226017566,
      -0.0231474405, 0.020672468,   0.0267658652,  -0.0180368145, -0.0299764976, 0.0147638347,  0.0326389764,
      -0.0109553703, -0.0346335429, 0.0067415144,  0.0358681777,  -0.0022755975, 0.9637140063,
  });
  return taps;
}

const std::vector<double>& lowpass35Hz() {
  static const std::vector<double> taps = [] {
    constexpr int count = 62;
    // With an even number of taps the centre falls between samples 30 and 31, so x is never 0 and
    // the sinc below needs no special case for 0 / 0.
    constexpr double centre = 30.5;
    constexpr double beta = 5.65326;
    std::vector<double> h(count);
    double sum = 0.0;
    for (int n = 0; n < count; ++n) {
      const double x = n - centre;
      // Runs from -1 at n = 0 to 1 at n = 61, which keeps the square root's argument from going
      // below 0.
      const double ratio = x / centre;
      const double window =
          std::cyl_bessel_i(0.0, beta * std::sqrt(1.0 - ratio * ratio)) / std::cyl_bessel_i(0.0, beta);
      h[n] = window * std::sin(2.0 * std::numbers::pi * 42.5 / 250.0 * x) / (std::numbers::pi * x);
      sum += h[n];
    }
    // Dividing by the sum makes the gain at 0 Hz equal 1, so levels pass unchanged.
    for (double& tap : h) tap /= sum;
    return h;
  }();
  return taps;
}

const std::vector<double>& baseline() {
  static const std::vector<double> taps = [] {
    constexpr int run = baselineRun;
    // Three cascaded runs of ones, as whole numbers: the moving averages are these / 2^21.
    std::vector<double> twice(2 * run - 1, 0.0), thrice(3 * run - 2, 0.0);
    for (int i = 0; i < run; ++i)
      for (int j = 0; j < run; ++j) twice[i + j] += 1.0;
    for (int i = 0; i < 2 * run - 1; ++i)
      for (int j = 0; j < run; ++j) thrice[i + j] += twice[i];
    std::vector<double> h(thrice.size());
    // The entries of thrice add up to 128 x 128 x 128 = 2^21, so the scaled averages sum to 1 and
    // the taps to 0: a constant offset is removed completely. Scaling whole numbers by a power of
    // two adds no rounding.
    for (std::size_t n = 0; n < h.size(); ++n)
      h[n] = (n == static_cast<std::size_t>(baselineCentre) ? 1.0 : 0.0) - std::ldexp(thrice[n], -21);
    return h;
  }();
  return taps;
}

}  // namespace ecgkernels

ECGFilterStages ECGFilterStages::fromSettings() {
  const std::string noise = readConfigString("filter/noise", "notch50hz");
  const std::string baseline = readConfigString("filter/baseline", "yes");
  ECGFilterStages stages;
  // Any other value, a different letter case included, leaves the noise stage null and mains at
  // 50.
  if (noise == "notch50hz")
    stages.noise = &ecgkernels::notch50Hz();
  else if (noise == "notch60hz") {
    stages.noise = &ecgkernels::notch60Hz();
    stages.mains = 60.0;
  } else if (noise == "lowpass35hz")
    stages.noise = &ecgkernels::lowpass35Hz();
  stages.baseline = baseline == "yes";
  return stages;
}

void ECGFilterStages::copyLook(TSignal& from, TSignal& to) {
  to.setResolution(from.getResolution());
  to.setRange(from.getMinimum(), from.getMaximum());
  // Goes by the channel count of `from`, so `to` must already have at least as many channels.
  for (int c = 0; c < from.getChannelCount(); ++c) to.getChannel(c)->setName(from.getChannel(c)->getName());
}
