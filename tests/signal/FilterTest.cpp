/*
 * Checks the ECG filters from the bare kernels up to the chains that the settings select. The same
 * convolution is tested along two paths: a generated signal filters blocks of its source when they
 * are read, while a stream filter appends to its output whatever process() can finish so far. Both
 * must give the same 16-bit samples, so several tests feed one input to both and compare. A stream
 * filter needs its input and output set before process(), and process() called after samples are
 * appended. The chain tests install their settings before they build a chain.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "ConfigReader.h"
#include "ECGFilterStages.h"
#include "TBaselineStreamFilter.h"
#include "TBufferedSignal.h"
#include "TConvolutionFilter.h"
#include "TConvolutionStreamFilter.h"
#include "TECGFilter.h"
#include "TECGLowpassStreamFilter.h"
#include "TECGStreamFilter.h"
#include "TGeneratedSignal.h"

namespace {

// Settings for the filter chains while the object lives; unset keys read as the defaults.
class ScopedSettings : public ConfigReader {
 public:
  // Installs itself as the reader for the whole program, so it has to be constructed before the
  // chains that are to follow its values.
  explicit ScopedSettings(std::map<std::string, std::string> values) : values(std::move(values)) {
    setConfigReader(this);
  }
  // Sets the reader to null instead of putting an earlier one back, so two of these must not be
  // nested: the end of the inner one would switch off the outer one too.
  ~ScopedSettings() override { setConfigReader(nullptr); }
  std::string getConfigString(const std::string& key) override {
    auto it = values.find(key);
    if (it != values.end()) return it->second;
    return key == "filter/noise" ? "notch50hz" : "yes";
  }

 private:
  std::map<std::string, std::string> values;
};

// Magnitude of the kernel's frequency response at 250 samples per second. Taking the absolute
// value drops the phase, so the kernel's delay does not matter; at 0 Hz the result is the absolute
// value of the taps' sum.
double gain(const std::vector<double>& h, double hz) {
  std::complex<double> sum;
  for (std::size_t n = 0; n < h.size(); ++n)
    sum += h[n] * std::polar(1.0, -2.0 * std::numbers::pi * hz * n / 250.0);
  return std::abs(sum);
}

double sum(const std::vector<double>& h) {
  double s = 0.0;
  for (double x : h) s += x;
  return s;
}

// A ring large enough to keep everything appended, read block by block like a file.
std::unique_ptr<TBufferedSignal<short>> ring(int channels, int blockSize = 64) {
  // The tests read from index 0 after everything is appended, so nothing may be overwritten: 64
  // blocks of 64 hold 4096 samples, and the longest input on blocks of that size is 2700.
  auto signal = std::make_unique<TBufferedSignal<short>>(blockSize, blockSize * 64, channels, 250);
  // The chain tests expect this resolution and this maximum again on the filtered outputs.
  signal->setResolution(10);
  signal->setRange(-2.0, 2.0);
  return signal;
}

// Puts each value into every channel and hands over one frame at a time, its size given in bytes:
// two channels make 4. Tests may therefore check whichever channel they like.
void append(TSignal& signal, const std::vector<short>& samples) {
  for (short x : samples) {
    std::vector<short> frame(signal.getChannelCount(), x);
    signal.appendData(frame.data(), static_cast<unsigned>(frame.size() * sizeof(short)));
  }
}

// Deterministic ECG-like counts: a beat every 200 samples on a wandering baseline.
std::vector<short> ecgLike(int n) {
  std::vector<short> x(n);
  for (int i = 0; i < n; ++i) {
    // The phase runs from -0.4 to 0.4 s and the spike stands where it is 0, at samples 100, 300,
    // 500 and so on.
    const double t = i / 250.0, phase = std::fmod(t, 0.8) - 0.4;
    // The last term steps through all the whole numbers from -5 to 5 in a scattered order, as
    // repeatable noise. The sum stays within about 350 counts, so the cast cannot overflow.
    x[i] = static_cast<short>(300.0 * std::exp(-phase * phase / 0.0002) +
                              40.0 * std::sin(2.0 * std::numbers::pi * 0.3 * t) +
                              5.0 * std::sin(2.0 * std::numbers::pi * 50.0 * t) + (i * 37 % 11) - 5);
  }
  return x;
}

struct GainCase {
  double hz;
  double expected;
  double tolerance;
};

struct KernelCase {
  const char* name;
  const std::vector<double>& taps;
  std::size_t count;
  double sum;
  std::vector<GainCase> gains;
  // The pass band is everything from 0 to 125 Hz except stopFrom to stopTo, both ends excluded
  // with it.
  double passLow, passHigh;  // gain limits over the pass band
  double stopFrom, stopTo;   // excluded from the pass band
  bool symmetric;
};

TEST(ECGKernels, HaveTheirTapsSumsAndGains) {
  const KernelCase cases[] = {
      {"50 Hz notch",
       ecgkernels::notch50Hz(),
       109,
       1.002514,
       {{50, 0, 0.0001}, {48, 0.43, 0.005}, {52, 0.43, 0.005}, {49, 0.13, 0.005}, {51, 0.13, 0.005}},
       0.9974,
       1.0026,
       45.01,
       54.99,
       true},
      {"60 Hz notch",
       ecgkernels::notch60Hz(),
       109,
       1.002282,
       {{60, 0, 0.0001}, {58, 0.43, 0.005}, {62, 0.43, 0.005}, {59, 0.13, 0.005}, {61, 0.13, 0.005}},
       0.9977,
       1.0024,
       55.01,
       64.99,
       true},
      {"35 Hz low-pass",
       ecgkernels::lowpass35Hz(),
       62,
       1.0,
       {{35, 0.9995, 0.0005},
        {40, 0.79, 0.005},
        {45, 0.21, 0.005},
        {50, 0, 0.001},
        {60, 0, 0.001},
        {100, 0, 0.001}},
       0.998,
       1.002,
       30.01,
       125.0,
       true},
      {"baseline",
       ecgkernels::baseline(),
       382,
       0.0,
       {{0, 0, 1e-12}, {0.5, 0.28, 0.005}, {1, 0.76, 0.005}, {5, 1, 0.005}, {50, 1, 0.005}, {125, 1, 0.005}},
       0.99,
       1.011,
       0.0,
       1.99,
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.taps.size(), c.count);
    EXPECT_NEAR(sum(c.taps), c.sum, 1e-6);
    // The flag sits in the loop condition, so for the baseline kernel, which is not symmetric, the
    // body never runs.
    for (std::size_t k = 0; c.symmetric && k < c.count; ++k)
      ASSERT_DOUBLE_EQ(c.taps[k], c.taps[c.count - 1 - k]) << k;
    for (const auto& g : c.gains) EXPECT_NEAR(gain(c.taps, g.hz), g.expected, g.tolerance) << g.hz << " Hz";
    // Steps of 0.25 are exact in binary, so the loop does reach 125 Hz, half the sample rate.
    // Bounds such as 45.01 and 54.99 keep 45 and 55 Hz themselves among the checked frequencies.
    for (double hz = 0.0; hz <= 125.0; hz += 0.25) {
      if (hz >= c.stopFrom && hz <= c.stopTo) continue;
      const double g = gain(c.taps, hz);
      ASSERT_TRUE(g >= c.passLow && g <= c.passHigh) << hz << " Hz: " << g;
    }
  }
  // Small whole multiples of a power of two are exact in a double, so these taps are compared
  // without a tolerance.
  EXPECT_EQ(ecgkernels::baseline()[0], std::ldexp(-1.0, -21));
  EXPECT_EQ(ecgkernels::baseline()[2], std::ldexp(-6.0, -21));
}

TEST(ConvolutionFilter, SixteenBitOutputsSaturate) {
  struct Case {
    double tap;
    short input;
    short expected;
  };
  // 2 x 16384 is 32768, one above the range, and 3 x -10923 is -32769, one below it. The cases
  // with 0.39 pin truncation towards zero: -3.9 becomes -3, neither -4 from rounding nor -4 from
  // flooring.
  const Case cases[] = {
      {2.0, 16384, 32767}, {3.0, -10923, -32768}, {-0.39, 10, -3}, {0.39, 10, 3}, {1.0, -7, -7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tap);
    TConvolutionFilter<short, short> block(&c.tap, 1);
    short out = 0;
    block.filterBlock(&c.input, &out, nullptr, nullptr, 1);
    EXPECT_EQ(out, c.expected);

    // The stream filter saturates the same way instead of keeping the low 16 bits.
    auto input = ring(1);
    auto output = ring(1);
    TConvolutionStreamFilter<short, short> stream(&c.tap, 1);
    stream.setInput(input.get());
    stream.setOutput(output.get());
    append(*input, {c.input});
    // A single tap has no look-ahead, so one sample in gives one sample out at once.
    stream.process();
    ASSERT_EQ(output->getSampleCount(), 1);
    EXPECT_EQ(output->getSample(0, 0), c.expected);
  }
}

TEST(GeneratedSignal, FiltersBlocksWithTheirNeighbours) {
  auto source = ring(2, 64);
  std::vector<short> x = ecgLike(64 * 5 + 10);
  append(*source, x);
  // The middle tap weighs the present sample and tap 0 the one after it, so {1, 0, 0} shifts the
  // signal one sample early. That makes each block's last output depend on the next block.
  const double identity[] = {0, 1, 0}, advance[] = {1, 0, 0};
  TConvolutionFilter<short, short> same(identity, 3), next(advance, 3);
  TGeneratedSignal<short, short> copy(source.get(), &same), ahead(source.get(), &next);

  // Every source sample is covered, the partial last block included.
  EXPECT_EQ(copy.getSampleCount(), 64 * 5 + 10);
  EXPECT_EQ(copy.getBlockCount(), 6);
  EXPECT_EQ(copy.getResolution(), 10);
  for (int i = 0; i < 64 * 5 + 10; ++i) {
    ASSERT_EQ(copy.getSample(1, i), x[i]) << i;
    if (i + 1 < 64 * 5 + 10) {
      ASSERT_EQ(ahead.getSample(1, i), x[i + 1]) << i;
    }
  }
  EXPECT_EQ(ahead.getSample(0, 64 * 5 + 9), 0);  // zeros after the last sample
  EXPECT_EQ(copy.getSample(0, 64 * 5 + 10), 0);
  std::vector<double> out(4, -1.0);
  copy.getSamples(0, -2, 4, out.data());
  EXPECT_EQ(out, (std::vector<double>{0, 0, static_cast<double>(x[0]), static_cast<double>(x[1])}));

  // Growth of the source recomputes the blocks that read past its old end.
  append(*source, std::vector<short>(54, 7));
  // 10 + 54 samples just fill the sixth block, so the count stays at 6 and only the contents
  // change. Sample 329 of `ahead` was read as 0 above; a block kept from then would still give 0
  // instead of 7.
  EXPECT_EQ(copy.getBlockCount(), 6);
  EXPECT_EQ(copy.getSample(0, 64 * 5 + 20), 7);
  EXPECT_EQ(ahead.getSample(0, 64 * 5 + 9), 7);
  EXPECT_EQ(ahead.getSample(0, 64 * 5 + 8), x[64 * 5 + 9]);
}

// The inner scope ends the first signal before the source grows. Were it still registered, the
// append would call a destroyed object.
TEST(GeneratedSignal, LeavesItsSourceWhenDestroyed) {
  auto source = ring(1, 64);
  const double identity[] = {0, 1, 0};
  TConvolutionFilter<short, short> same(identity, 3);
  { TGeneratedSignal<short, short> gone(source.get(), &same); }
  TGeneratedSignal<short, short> kept(source.get(), &same);
  append(*source, std::vector<short>(100, 3));  // tells only the living observer
  EXPECT_EQ(kept.getSampleCount(), 100);
  EXPECT_EQ(kept.getSample(0, 99), 3);
}

TEST(StreamFilter, ProducesEachOutputOnceItsLookAheadHasArrived) {
  const double taps[] = {1, 2, 3, 4, 5};
  auto input = ring(1);
  auto output = ring(1);
  TConvolutionStreamFilter<short, short> filter(taps, 5);
  filter.setInput(input.get());
  filter.setOutput(output.get());

  append(*input, {1, 1});
  filter.process();
  // Five taps look two samples ahead, so output 0 needs inputs 0 to 2. Two samples give nothing,
  // the third gives one output, and ten give eight.
  EXPECT_EQ(filter.getProcessed(), 0);
  append(*input, {1});
  filter.process();
  EXPECT_EQ(filter.getProcessed(), 1);
  EXPECT_EQ(output->getSample(0, 0), 1 + 2 + 3);  // two zeros before the start
  append(*input, {1, 1, 1, 1, 1, 1, 1});
  filter.process();
  EXPECT_EQ(filter.getProcessed(), 8);
  EXPECT_EQ(output->getSampleCount(), 8);
  EXPECT_EQ(output->getSample(0, 7), 15);

  // An even kernel: output i is the sum of h[j] x input(i + 31 - j).
  std::vector<double> even(62, 0.0);
  // With only h[0] set, output i is input i + 31, so the ramp shows the shift directly: output 10
  // is 41.
  even[0] = 1.0;
  TConvolutionStreamFilter<short, double> lookAhead(even.data(), 62);
  auto ramp = ring(1);
  auto values = std::make_unique<TBufferedSignal<double>>(64, 64 * 64, 1, 250);
  lookAhead.setInput(ramp.get());
  lookAhead.setOutput(values.get());
  std::vector<short> x(100);
  for (int i = 0; i < 100; ++i) x[i] = static_cast<short>(i);
  append(*ramp, x);
  lookAhead.process();
  EXPECT_EQ(lookAhead.getProcessed(), 100 - 31);
  EXPECT_EQ(values->getSample(0, 10), 41);
}

TEST(StreamFilter, AgreesWithTheBlockFilterSampleForSample) {
  // The baseline's 382 taps reach 191 samples, which fits into a block of 256 but not into the 64
  // that ring() uses by default.
  const int blockSize = 256, blocks = 8;  // block filters need half a kernel < a block
  const std::vector<short> x = ecgLike(blockSize * blocks);
  for (const auto* kernel : {&ecgkernels::notch50Hz(), &ecgkernels::lowpass35Hz(), &ecgkernels::baseline()}) {
    SCOPED_TRACE(kernel->size());
    const int half = static_cast<int>(kernel->size()) / 2;
    auto source = ring(2, blockSize);
    auto streamed = ring(2, blockSize);
    TConvolutionFilter<short, short> block(kernel->data(), static_cast<int>(kernel->size()));
    TGeneratedSignal<short, short> generated(source.get(), &block);
    TConvolutionStreamFilter<short, short> stream(kernel->data(), static_cast<int>(kernel->size()));
    stream.setInput(source.get());
    stream.setOutput(streamed.get());
    // Pieces of 10 are shorter than every look-ahead here (54, 31 and 191), so the filter has to
    // carry its position over many calls; with the baseline the first 19 yield nothing.
    for (std::size_t i = 0; i < x.size(); i += 10) {
      append(*source, std::vector<short>(x.begin() + i, x.begin() + std::min(x.size(), i + 10)));
      stream.process();
    }
    // The last `half` outputs still wait for input. The block filter already computes them with
    // zeros past the end, so they are left out of the comparison.
    ASSERT_EQ(streamed->getSampleCount(), blockSize * blocks - half);
    for (int i = 0; i < blockSize * blocks - half; ++i)
      ASSERT_EQ(streamed->getSample(1, i), generated.getSample(1, i)) << i;
  }
}

TEST(StreamFilter, BaselineRunningSumsAreTheBaselineConvolution) {
  // An ECG, then full-scale steps whose outputs saturate, handed over in uneven pieces.
  std::vector<short> x = ecgLike(1500);
  // Eight steps of 150 samples between the two ends of the 16-bit range, the negative end first.
  for (int i = 0; i < 1200; ++i) x.push_back(static_cast<short>((i / 150) % 2 ? 32767 : -32768));
  // The first two pieces bring 191 samples, one short of the first output, and the third brings
  // the single sample that releases it.
  const int pieces[] = {1, 190, 1, 10, 37, 300, 2};
  auto source = ring(2), sums = ring(2), products = ring(2);
  TBaselineStreamFilter running;
  TConvolutionStreamFilter<short, short> convolution(ecgkernels::baseline().data(),
                                                     static_cast<int>(ecgkernels::baseline().size()));
  running.setInput(source.get());
  running.setOutput(sums.get());
  convolution.setInput(source.get());
  convolution.setOutput(products.get());
  int saturated = 0;
  for (std::size_t at = 0, k = 0; at < x.size(); ++k) {
    const std::size_t next = std::min(x.size(), at + pieces[k % std::size(pieces)]);
    append(*source, std::vector<short>(x.begin() + at, x.begin() + next));
    at = next;
    running.process();
    convolution.process();
    // Compared after every piece, so an output that comes too early or too late fails even if the
    // totals agree at the end.
    ASSERT_EQ(running.getProcessed(), convolution.getProcessed()) << at;
  }
  ASSERT_EQ(running.getProcessed(), static_cast<int>(x.size()) - TBaselineStreamFilter::delay);
  for (int i = 0; i < running.getProcessed(); ++i) {
    ASSERT_EQ(sums->getSample(0, i), products->getSample(0, i)) << i;
    // Counts both limits. The absolute value is taken as an int, where 32768 fits.
    saturated += std::abs(sums->getSample(1, i)) >= 32767;
  }
  // Without a sample at the limits, the equality above would say nothing about saturation.
  EXPECT_GT(saturated, 0);
}

struct ChainCase {
  const char* noise;
  const char* baseline;
  bool filtered;          // some stage is built
  double constantOutput;  // output for a constant input of 1000, away from the edges
};

TEST(ECGFilterChains, FollowTheSettings) {
  // The low-pass taps sum to 1 - 1e-16, so its output is truncated to 999. Without settings
  // (null texts) the defaults apply: the 50 Hz notch, then the baseline.
  const ChainCase cases[] = {
      {"no", "no", false, 1000},       {"NOTCH50HZ", "no", false, 1000}, {"notch50hz", "no", true, 1002},
      {"notch60hz", "no", true, 1002}, {"lowpass35hz", "no", true, 999}, {"no", "yes", true, 0},
      {nullptr, nullptr, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noise ? c.noise : "defaults");
    std::map<std::string, std::string> values;
    // Null texts leave the map empty, so each key reads as its default.
    if (c.noise) values = {{"filter/noise", c.noise}, {"filter/baseline", c.baseline}};
    ScopedSettings settings(values);
    auto source = ring(2, 256);
    source->getChannel(1)->setName("V5");
    append(*source, std::vector<short>(256 * 6, 1000));
    // This chain is built over samples already there, the stream chain below on an empty signal
    // that is filled afterwards; both must end with the same values.
    TECGFilter stored(source.get());
    auto live = ring(2, 256);
    live->getChannel(1)->setName("V5");
    TECGStreamFilter stream(live.get());
    append(*live, std::vector<short>(256 * 6, 1000));
    stream.process();

    // With no stage built, the output is the source object itself and not a copy, hence the
    // comparison of pointers.
    EXPECT_EQ(stored.output == source.get(), !c.filtered);
    EXPECT_EQ(stream.output == live.get(), !c.filtered);
    // Notch and baseline together reach at most 54 + 191 = 245 samples to either side, so sample
    // 700 of 1536 sees only the constant.
    EXPECT_EQ(stored.output->getSample(1, 700), c.constantOutput);
    EXPECT_EQ(stream.output->getSample(1, 700), c.constantOutput);
    EXPECT_EQ(stored.output->getChannel(1)->getName(), "V5");
    EXPECT_EQ(stream.output->getChannel(1)->getName(), "V5");
    EXPECT_EQ(stored.output->getResolution(), 10);
    EXPECT_EQ(stream.output->getMaximum(), 2.0);
  }
}

TEST(ECGFilterChains, NotchRemovesMainsHum) {
  ScopedSettings settings({{"filter/noise", "notch50hz"}, {"filter/baseline", "no"}});
  auto live = ring(1, 256);
  TECGStreamFilter stream(live.get());
  std::vector<short> hum(256 * 4);
  for (std::size_t i = 0; i < hum.size(); ++i)
    hum[i] = static_cast<short>(
        1000.0 * std::sin(2.0 * std::numbers::pi * 50.0 * static_cast<double>(i) / 250.0 + 0.3));
  append(*live, hum);
  stream.process();
  // The start is skipped because the kernel still reaches the zeros before the first sample there.
  // The samples are whole numbers, so below 1 means exactly 0.
  for (int i = 200; i < 800; ++i) ASSERT_LT(std::abs(stream.output->getSample(0, i)), 1) << i;
}

TEST(ECGFilterChains, LowpassKeepsTheLeads) {
  auto live = ring(13, 1024);
  const char* names[] = {"I", "II", "III", "aVR", "aVL", "aVF", "V1", "V2", "V3", "V4", "V5", "V6", "CM5"};
  for (int c = 0; c < 13; ++c) live->getChannel(c)->setName(names[c]);
  TECGLowpassStreamFilter lowpass(live.get());
  // An assertion that stops the test, since the loop below indexes all 13 channels.
  ASSERT_EQ(lowpass.output->getChannelCount(), 13);
  EXPECT_EQ(lowpass.output->getBlockSize(), 1024);
  for (int c = 0; c < 13; ++c) EXPECT_EQ(lowpass.output->getChannel(c)->getName(), names[c]);
  append(*live, std::vector<short>(100, 200));
  lowpass.process();
  // Outputs arrive although 100 samples do not fill a block of 1024; only the look-ahead of 31 is
  // held back.
  EXPECT_EQ(lowpass.output->getSampleCount(), 100 - 31);
  // The 62 taps around sample 50 see only the constant, and truncation may turn 200 into 199,
  // hence the tolerance of 1.
  EXPECT_NEAR(lowpass.output->getSample(12, 50), 200, 1);
}

}  // namespace
