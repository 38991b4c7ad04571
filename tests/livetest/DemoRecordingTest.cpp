#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr int leads = 13;
constexpr int frameBytes = leads * 8;
constexpr int rate = 250;

std::vector<char> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::array<double, leads>> frames(const std::vector<char>& bytes) {
  std::vector<std::array<double, leads>> result(bytes.size() / frameBytes);
  for (std::size_t f = 0; f < result.size(); ++f)
    for (int l = 0; l < leads; ++l) {
      std::uint64_t bits = 0;
      for (int b = 7; b >= 0; --b)
        bits = bits << 8 | static_cast<unsigned char>(bytes[f * frameBytes + l * 8 + b]);
      result[f][l] = std::bit_cast<double>(bits);
    }
  return result;
}

}  // namespace

TEST(DemoRecording, IsALoopOfWholeBeatsInMillivoltsWithAQuietSeam) {
  auto bytes = readFile(ONDRELIX_SOURCE_DIR "/livetest/demo.ecg");
  ASSERT_EQ(bytes.size() % frameBytes, 0u);
  auto ecg = frames(bytes);
  ASSERT_GE(ecg.size(), 5u * rate);
  ASSERT_LE(ecg.size(), 10u * rate);

  const int v5 = 10, cm5 = 12;
  for (const auto& frame : ecg) {
    EXPECT_EQ(frame[cm5], frame[v5]);
    for (double value : frame) ASSERT_LT(std::fabs(value), 2.0);  // inside the default full scale
  }
  // Every lead carries an ECG: QRS complexes of a few tenths of a millivolt or more.
  for (int l = 0; l < leads; ++l) {
    double low = 0.0, high = 0.0;
    for (const auto& frame : ecg) {
      low = std::min(low, frame[l]);
      high = std::max(high, frame[l]);
    }
    EXPECT_GT(high - low, 0.3) << l;
  }
  // Across the seam (last frame to first), and 40 ms either side of it, the signal moves
  // as little as in diastole: no jump, no wave.
  const std::size_t n = ecg.size();
  for (int l = 0; l < leads; ++l) {
    double largestStep = 0.0;
    for (std::size_t k = n - 10; k < n + 10; ++k)
      largestStep = std::max(largestStep, std::fabs(ecg[(k + 1) % n][l] - ecg[k % n][l]));
    EXPECT_LT(largestStep, 0.03) << l;
    EXPECT_LT(std::fabs(ecg.front()[l] - ecg.back()[l]), 0.02) << l;
  }
}

TEST(DemoRecording, IsCopiedUnchangedIntoTheProgramFolder) {
  EXPECT_EQ(readFile(ONDRELIX_PROGRAM_DIR "/demo.ecg"), readFile(ONDRELIX_SOURCE_DIR "/livetest/demo.ecg"));
}
